#include "dsp/LiveShifter.h"

#include <algorithm>
#include <cmath>

namespace wrtx
{

using Stretcher = RubberBand::RubberBandStretcher;

namespace
{
    // -180 dBFS: silence as far as anyone can hear or a 32-bit file can hold. The filters ahead of
    // the voice leave their states at values like 1e-15 after the voice stops.
    constexpr float quietLevel = 1.0e-9f;
} // namespace

Stretcher::Options LiveShifter::translate (int options) noexcept
{
    // The voice glides through unison on every type change; only the consistent pitch method
    // crosses a scale of 1 without a discontinuity.
    Stretcher::Options result = Stretcher::OptionProcessRealTime | Stretcher::OptionEngineFiner
                              | Stretcher::OptionThreadingNever | Stretcher::OptionPitchHighConsistency;

    if ((options & optionFormantPreserved) != 0)
        result |= Stretcher::OptionFormantPreserved;
    if ((options & optionChannelsTogether) != 0)
        result |= Stretcher::OptionChannelsTogether;

    // The medium window is the stretcher's standard one; without it the short window is asked for.
    result |= (options & optionWindowMedium) != 0 ? Stretcher::OptionWindowStandard : Stretcher::OptionWindowShort;
    return result;
}

LiveShifter::LiveShifter (size_t sampleRate, size_t numChannels, std::shared_ptr<Logger> log, int options)
    : logger (std::move (log)),
      stretcher (sampleRate, numChannels, logger, translate (options), 1.0, 1.0),
      channels (numChannels),
      queue (numChannels, std::vector<float> (queueSize, 0.0f)),
      pullPointers (numChannels, nullptr),
      pullScratch (numChannels, std::vector<float> (queueSize, 0.0f)),
      zeros (numChannels, std::vector<float> (blockSize, 0.0f)),
      // Well beyond the stretcher's window and delay at the rate, and a whole queue.
      quietBeforeRest (std::max (queueSize, static_cast<size_t> (queueSize * std::max<size_t> (1, (sampleRate + 24000) / 48000))))
{
    stretcher.setMaxProcessSize (blockSize);

    for (size_t ch = 0; ch < channels; ++ch)
    {
        pullPointers[ch] = pullScratch[ch].data();
        zeroPointers.push_back (zeros[ch].data());
    }

    reset();
}

void LiveShifter::setPitchScale (double scale)
{
    stretcher.setPitchScale (scale);
}

void LiveShifter::setFormantScale (double scale)
{
    stretcher.setFormantScale (scale);
}

void LiveShifter::feed (const float* const* input, size_t count)
{
    stretcher.process (input, count, false);
    pullAvailable();
}

void LiveShifter::pullAvailable()
{
    const auto space = queueSize - queueCount;
    const auto wanted = std::min (static_cast<size_t> (std::max (0, stretcher.available())), space);
    if (wanted == 0)
        return;

    const auto got = stretcher.retrieve (pullPointers.data(), wanted);

    auto silent = true;
    for (size_t ch = 0; ch < channels; ++ch)
        for (size_t i = 0; i < got; ++i)
        {
            queue[ch][(queueRead + queueCount + i) & (queueSize - 1)] = pullScratch[ch][i];
            silent = silent && std::abs (pullScratch[ch][i]) < quietLevel;
        }
    quietOut = silent ? quietOut + got : 0;

    queueCount += got;
}

void LiveShifter::reset()
{
    stretcher.reset();
    queueRead = 0;
    queueCount = 0;
    resting = false;

    // The stretcher wants its start pad; then silence goes in until the queue holds the cushion.
    // Whatever came out beyond the part of it kept is silence too and is let go, so that the delay
    // is the same after every reset.
    for (auto pad = stretcher.getPreferredStartPad(); pad > 0;)
    {
        const auto count = std::min (pad, blockSize);
        feed (zeroPointers.data(), count);
        pad -= count;
    }

    while (queueCount < cushion)
        feed (zeroPointers.data(), blockSize);

    constexpr auto kept = cushion - handedOver;
    queueRead = (queueRead + queueCount - kept) & (queueSize - 1);
    queueCount = kept;

    for (auto& channel : queue)
        for (size_t i = 0; i < kept; ++i)
            channel[(queueRead + i) & (queueSize - 1)] = 0.0f;

    quietIn = quietOut = 0;
}

bool LiveShifter::staysAtRest (const float* const* input) noexcept
{
    for (size_t ch = 0; ch < channels; ++ch)
        for (size_t i = 0; i < blockSize; ++i)
            if (std::abs (input[ch][i]) >= quietLevel)
            {
                quietIn = 0;
                resting = false;
                return false;
            }

    // Everything queued came out of the stretcher after the silence had gone through it, so the
    // queue holds nothing audible and stays as it is while nothing goes in or out.
    resting = resting || (mayRest && quietIn >= quietBeforeRest && quietOut >= quietBeforeRest && quietOut >= queueCount);
    quietIn += blockSize;
    return resting;
}

void LiveShifter::shift (const float* const* input, float* const* output)
{
    if (staysAtRest (input))
    {
        ++rested;
        for (size_t ch = 0; ch < channels; ++ch)
            std::fill (output[ch], output[ch] + blockSize, 0.0f);
        return;
    }

    feed (input, blockSize);

    const auto delivered = std::min (queueCount, blockSize);

    for (size_t ch = 0; ch < channels; ++ch)
    {
        for (size_t i = 0; i < delivered; ++i)
            output[ch][i] = queue[ch][(queueRead + i) & (queueSize - 1)];
        std::fill (output[ch] + delivered, output[ch] + blockSize, 0.0f);
    }

    queueRead = (queueRead + delivered) & (queueSize - 1);
    queueCount -= delivered;

    if (delivered < blockSize && logger != nullptr)
        logger->log ("insufficient data at output", static_cast<double> (blockSize), static_cast<double> (delivered));
}

} // namespace wrtx
