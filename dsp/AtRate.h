#pragma once

#include "dsp/PolyphaseSinc.h"
#include "dsp/VectorFir.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace orveldsp
{

/** Runs a stereo processor that works at one fixed internal rate inside a host at any other rate:
    converts up or down with windowed-sinc interpolators (and Kaiser anti-alias filters where one
    side would fold), both the framework's designs computed as precomputed phases and vectorised
    inner products, calls the inner processor on whatever internal samples are ready, converts
    back. The round trip is an exact whole number of host samples, `latency`, known after prepare.
    When the rates are equal the runner stays inactive and its owner calls the processor directly. */
class AtRate
{
public:
    /** innerLatency: the inner processor's own delay in internal samples. Allocates. */
    void prepare (double hostRate, double internalRate, int innerLatency);

    /** Clears all state; does nothing when inactive. */
    void reset() noexcept;

    /** n host samples through the inner processor, called as inner (left, right, count) on internal
        samples in place. Input and output may be the same buffers. With inR and outR null only the
        left channel is converted (the inner processor's right channel then holds silence). Only
        when active. */
    template <typename Inner>
    void process (const float* inL, const float* inR, float* outL, float* outR, int n, Inner&& inner) noexcept;

    /** The DC gain of one interpolator running at a speed ratio, as measured on a run of ones. */
    static double passGain (double ratio);

    bool active = false;
    int latency = 0;

    float gain = 1.0f;
    double internalRate = 48000.0, hostRate = 48000.0;
    double upRatio = 1.0, downRatio = 1.0;
    double hostDelay = 0.0, internalDelay = 0.0;
    double phase = 0.0;
    bool hasHostFilter = false, hasInternalFilter = false;
    int hostTaps = 0, internalTaps = 0;
    int upNeed = 1, downNeed = 1;
    int prefill = 0;
    int inCapacity = 0, workCapacity = 0, outCapacity = 0;

    static constexpr int pieceSize = 256;

private:
    static constexpr int interpolatorDelay = WindowedSincKernel::delay;

    /** A Kaiser low-pass at `rate` whose tap count is odd, so that its delay is whole. */
    static juce::dsp::FIR::Coefficients<float>::Ptr designOddLowpass (double rate, double pass, double stop);

    /** Finds the smallest round-trip latency that never starves the output; sets latency, prefill, phase. */
    void searchLatency();

    static void dropFront (std::vector<float>& queue, int consumed, int count) noexcept;

    int inCount = 0, outCount = 0;
    PolyphaseSinc upConverter, downConverter;
    VectorFir hostFirL, hostFirR, internalFirL, internalFirR;
    std::vector<float> inQueueL, inQueueR, workL, workR, outQueueL, outQueueR;
};

template <typename Inner>
void AtRate::process (const float* inL, const float* inR, float* outL, float* outR, int n, Inner&& inner) noexcept
{
    const auto stereo = inR != nullptr && outR != nullptr;

    for (int done = 0; done < n;)
    {
        const auto piece = std::min (pieceSize, n - done);

        for (int i = 0; i < piece; ++i)
        {
            auto l = inL[done + i];
            if (hasHostFilter)
                l = hostFirL.processSample (l);
            inQueueL[static_cast<size_t> (inCount + i)] = l;
        }
        if (stereo)
        {
            for (int i = 0; i < piece; ++i)
            {
                auto r = inR[done + i];
                if (hasHostFilter)
                    r = hostFirR.processSample (r);
                inQueueR[static_cast<size_t> (inCount + i)] = r;
            }
        }
        inCount += piece;

        int made = 0;
        int upRead = 0;
        if (inCount >= upNeed)
        {
            while (made < workCapacity)
            {
                upRead += upConverter.process (inQueueL.data() + upRead, stereo ? inQueueR.data() + upRead : nullptr,
                                               workL.data() + made, stereo ? workR.data() + made : nullptr, 1);
                ++made;

                if (inCount - upRead < upNeed)
                    break;
            }
        }

        dropFront (inQueueL, upRead, inCount);
        if (stereo)
            dropFront (inQueueR, upRead, inCount);
        inCount -= upRead;

        if (made > 0)
        {
            inner (workL.data(), workR.data(), made);

            for (int i = 0; i < made && outCount < outCapacity; ++i)
            {
                auto l = workL[static_cast<size_t> (i)];
                if (hasInternalFilter)
                    l = internalFirL.processSample (l);
                outQueueL[static_cast<size_t> (outCount)] = l;
                if (stereo)
                {
                    auto r = workR[static_cast<size_t> (i)];
                    if (hasInternalFilter)
                        r = internalFirR.processSample (r);
                    outQueueR[static_cast<size_t> (outCount)] = r;
                }
                ++outCount;
            }
        }

        int downRead = 0;
        for (int i = 0; i < piece; ++i)
        {
            if (outCount - downRead < downNeed)
            {
                outL[done + i] = 0.0f;
                if (stereo)
                    outR[done + i] = 0.0f;
                continue;
            }

            float l = 0.0f, r = 0.0f;
            downRead += downConverter.process (outQueueL.data() + downRead, stereo ? outQueueR.data() + downRead : nullptr,
                                               &l, stereo ? &r : nullptr, 1);
            outL[done + i] = l * gain;
            if (stereo)
                outR[done + i] = r * gain;
        }

        dropFront (outQueueL, downRead, outCount);
        if (stereo)
            dropFront (outQueueR, downRead, outCount);
        outCount -= downRead;

        done += piece;
    }
}

} // namespace orveldsp
