/*
 * Runs an inner processor at a fixed internal rate inside a host at another rate, and works out
 * the round trip's timing before any audio runs. prepare picks the speed ratios, designs any
 * anti-alias filters and normalises the DC gain. searchLatency then simulates a second of steady
 * running to find the least latency, the count of queued zeros (prefill) and the starting phase
 * with which the down-converter never runs dry. Those results size the queues and set the
 * down-converter's phase, and reset seeds the output queue from them, so prepare must come before
 * reset and process.
 */
#include "dsp/AtRate.h"

#include <cmath>

namespace orveldsp
{

// Measured rather than computed: the interpolator is fed ones until its history is full of them,
// and the mean of the next 64 outputs is its gain at DC.
double AtRate::passGain (double ratio)
{
    juce::WindowedSincInterpolator interpolator;
    const std::vector<float> ones (2048, 1.0f);
    int read = 0;
    float sample = 0.0f;

    // This is 256 input samples' worth of outputs at this speed, for example 128 outputs at ratio
    // 2 or 512 at ratio 0.5. Each call returns how many ones it consumed, which advances read.
    const auto settle = static_cast<int> (std::ceil (256.0 / ratio));
    for (int i = 0; i < settle; ++i)
        read += interpolator.process (ratio, ones.data() + read, &sample, 1);

    double sum = 0.0;
    for (int i = 0; i < 64; ++i)
    {
        read += interpolator.process (ratio, ones.data() + read, &sample, 1);
        sum += static_cast<double> (sample);
    }
    return sum / 64.0;
}

juce::dsp::FIR::Coefficients<float>::Ptr AtRate::designOddLowpass (double rate, double pass, double stop)
{
    // The transition width is normalised to the rate, and the cutoff sits midway between pass and
    // stop, with 90 dB of stop-band attenuation asked for.
    auto width = (stop - pass) / rate;
    for (;;)
    {
        auto design = juce::dsp::FilterDesign<float>::designFIRLowpassKaiserMethod (
            static_cast<float> ((pass + stop) / 2.0), rate, static_cast<float> (width), -90.0f);
        if (design->getFilterOrder() % 2 == 0)  // order even: tap count odd
            return design;
        // An odd order is refused because its half-sample delay could not join the whole-sample
        // delays. Narrowing the band by 1% changes the order the Kaiser method picks, and the loop
        // repeats until the order is even.
        width *= 0.99;
    }
}

void AtRate::prepare (double newHostRate, double newInternalRate, int innerLatency)
{
    hostRate = newHostRate;
    internalRate = newInternalRate;
    // Equal rates, or a host rate not yet known, leave the runner inactive, and the latency is
    // then the inner processor's alone.
    active = hostRate > 0.0 && hostRate != internalRate;

    if (! active)
    {
        latency = innerLatency;
        return;
    }

    // upRatio is host samples consumed per internal sample made, and downRatio is the reverse.
    // With a host at 96000 and an internal rate of 48000 they are 2 and 0.5, so upNeed is 2 and
    // downNeed is 1: the fewest queued samples each converter needs to make one output.
    upRatio = hostRate / internalRate;
    downRatio = internalRate / hostRate;
    upNeed = static_cast<int> (std::ceil (upRatio));
    downNeed = static_cast<int> (std::ceil (downRatio));

    juce::dsp::FIR::Coefficients<float>::Ptr hostDesign, internalDesign;

    if (hostRate > internalRate)
    {
        // Going down to the internal rate, content above stop folds to below pass. From 96000 to
        // 48000, pass is 20000 and stop 28000, which is under the host's 48000 Nyquist, so a
        // filter is designed at 96000.
        const auto pass = std::min (0.45 * internalRate, 20000.0);
        const auto stop = internalRate - pass;
        if (stop < 0.5 * hostRate)
            hostDesign = designOddLowpass (hostRate, pass, stop);
    }

    if (internalRate > hostRate)
    {
        const auto pass = std::min (0.45 * hostRate, 20000.0);
        const auto stop = hostRate - pass;
        // A filter is made only where foldable content can exist. With a host at 44100 and an
        // internal rate of 48000, pass is 19845 and stop 24255, which is above 24000, so no
        // internal filter is made.
        if (stop < 0.5 * internalRate)
            internalDesign = designOddLowpass (internalRate, pass, stop);
    }

    hasHostFilter = hostDesign != nullptr;
    hasInternalFilter = internalDesign != nullptr;
    hostTaps = hasHostFilter ? static_cast<int> (hostDesign->getFilterOrder()) + 1 : 0;
    internalTaps = hasInternalFilter ? static_cast<int> (internalDesign->getFilterOrder()) + 1 : 0;

    auto sumOf = [] (const juce::dsp::FIR::Coefficients<float>::Ptr& design)
    {
        if (design == nullptr)
            return 1.0;
        double sum = 0.0;
        for (size_t i = 0; i <= design->getFilterOrder(); ++i)
            sum += static_cast<double> (design->getRawCoefficients()[i]);
        return sum;
    };

    auto useDesign = [] (VectorFir& filter, const juce::dsp::FIR::Coefficients<float>::Ptr& design)
    {
        if (design != nullptr)
            filter.prepare (design->getRawCoefficients(), static_cast<int> (design->getFilterOrder()) + 1);
        else
            filter.prepare (nullptr, 0);
    };
    useDesign (hostFirL, hostDesign);
    useDesign (hostFirR, hostDesign);
    useDesign (internalFirL, internalDesign);
    useDesign (internalFirR, internalDesign);

    // Each interpolator's DC gain and each filter's coefficient sum (1 with no filter) multiply
    // along the round trip, so the reciprocal of their product gives the whole path a DC gain of
    // one.
    gain = static_cast<float> (1.0 / (passGain (upRatio) * sumOf (hostDesign) * passGain (downRatio) * sumOf (internalDesign)));

    // hostDelay counts host samples up to the up-converter's output, and internalDelay counts
    // internal samples from the inner processor through the down-converter's interpolator. The
    // filters have odd tap counts, so each half-length is whole.
    hostDelay = (hasHostFilter ? (hostTaps - 1) / 2 : 0) + interpolatorDelay;
    internalDelay = innerLatency + (hasInternalFilter ? (internalTaps - 1) / 2 : 0) + interpolatorDelay;

    // This must come before the down-converter is prepared and before the capacities are set,
    // since both use the phase and prefill it finds.
    searchLatency();
    upConverter.prepare (upRatio, 1.0);
    downConverter.prepare (downRatio, phase);

    // The input queue holds a leftover under upNeed plus a whole piece. The work buffers hold the
    // most internal samples one piece can make. The output queue holds the prefill plus what
    // builds up between reads. Each has a few samples of slack.
    inCapacity = upNeed + 264;
    workCapacity = static_cast<int> (std::ceil ((upNeed + pieceSize) / upRatio)) + 8;
    outCapacity = prefill + 4 * (upNeed + downNeed) + static_cast<int> (std::ceil ((upNeed + pieceSize) / upRatio)) + 72;

    for (auto* queue : { &inQueueL, &inQueueR })
        queue->assign (static_cast<size_t> (inCapacity), 0.0f);
    for (auto* queue : { &workL, &workR })
        queue->assign (static_cast<size_t> (workCapacity), 0.0f);
    for (auto* queue : { &outQueueL, &outQueueR })
        queue->assign (static_cast<size_t> (outCapacity), 0.0f);

    reset();
}

void AtRate::searchLatency()
{
    // The simulation runs one second at the faster rate, and each step is one host sample in and
    // one out.
    const auto steps = static_cast<long> (std::max (hostRate, internalRate));

    // Latencies are tried upward from the smallest at which the delays alone fit, and the first
    // that never starves is kept.
    for (auto e = static_cast<long> (std::floor (internalDelay * upRatio + hostDelay));; ++e)
    {
        // x is the internal samples of slack this latency leaves. For example, with hostDelay 5,
        // upRatio 2 and internalDelay 10, e = 25 gives x = 0 and c = 0 and is skipped, while e =
        // 26 gives x = 0.5, c = 1 and w = 0.5.
        const auto x = (static_cast<double> (e) - hostDelay) / upRatio - internalDelay;
        // The small epsilon keeps an x that is whole but for rounding from taking one more zero.
        const auto c = static_cast<long> (std::ceil (x - 1e-9));
        if (c < 1)
            continue;

        const auto w = std::clamp (static_cast<double> (c) - x, 0.0, 0.999999999);

        // One second of steady running, counted the way the converters consume: their positions
        // step exactly as they will.
        long queuedHost = 0, queuedInternal = c - 1;
        // queuedInternal starts at c - 1, as reset's outCount does, because one prefill zero is
        // already spent.
        SincPosition up, down;
        up.prepare (upRatio, 1.0);
        down.prepare (downRatio, w);
        auto starved = false;

        for (long step = 0; step < steps && ! starved; ++step)
        {
            ++queuedHost;
            while (queuedHost >= upNeed)
            {
                while (up.needsSample())
                {
                    --queuedHost;
                    up.tookSample();
                }
                up.advance();
                ++queuedInternal;
            }

            // Starving means the down-converter would need samples not yet made, where process
            // would write silence.
            if (queuedInternal < downNeed)
            {
                starved = true;
                break;
            }

            while (down.needsSample())
            {
                --queuedInternal;
                down.tookSample();
            }
            down.advance();
        }

        if (! starved)
        {
            latency = static_cast<int> (e);
            prefill = static_cast<int> (c);
            phase = w;
            return;
        }
    }
}

void AtRate::reset() noexcept
{
    // Inactive, the queues were never sized, so nothing is touched.
    if (! active)
        return;

    upConverter.reset();
    downConverter.reset();
    for (auto* filter : { &hostFirL, &hostFirR, &internalFirL, &internalFirR })
        filter->reset();

    inCount = 0;
    // The output queue is zeroed so that the prefill the down-converter reads first is silence.
    // The input queue needs no clearing, since an inCount of 0 leaves nothing in it to read.
    std::fill (outQueueL.begin(), outQueueL.end(), 0.0f);
    std::fill (outQueueR.begin(), outQueueR.end(), 0.0f);

    // The down-converter starts at the phase, as one read of a queued zero at the speed of the
    // phase would leave it: that zero is spent.
    outCount = prefill - 1;
}

void AtRate::dropFront (std::vector<float>& queue, int consumed, int count) noexcept
{
    if (consumed <= 0)
        return;
    // Shifts the count - consumed unread samples to the front; a consumed value beyond count moves
    // nothing.
    std::memmove (queue.data(), queue.data() + consumed, sizeof (float) * static_cast<size_t> (std::max (0, count - consumed)));
}

} // namespace orveldsp
