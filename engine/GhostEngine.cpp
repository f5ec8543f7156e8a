#include "engine/GhostEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int smallestChunk = 32;
    constexpr int largestChunk = 512;

    // The dry delay line holds a few samples more than it ever delays.
    constexpr int delayHeadroom = 8;
} // namespace

GhostEngine::GhostEngine() = default;

int GhostEngine::latencyFor (double rate, int cap) noexcept
{
    const auto twoSeconds = static_cast<int> (std::round (2.0 * rate));
    return (cap > 0 && cap < twoSeconds) ? cap : twoSeconds;
}

void GhostEngine::prepare (double rate, int block, int numChannels, const GhostSettings& settings)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    channels = std::clamp (numChannels, 1, 2);
    maxBlock = block <= 0 ? largestChunk : std::clamp (block, smallestChunk, largestChunk);

    totalLatency = latencyFor (sampleRate, latencyCap);
    swellLookahead = std::max (1, totalLatency - (vocoderLatency + voiceLatency));

    const juce::dsp::ProcessSpec stereo { sampleRate, static_cast<juce::uint32> (maxBlock), 2 };
    dryDelay.setMaximumDelayInSamples (totalLatency + delayHeadroom);
    dryDelay.prepare (stereo);
    dryDelay.setDelay (static_cast<float> (totalLatency));

    live = settings.live;
    prepared = true;
    reset();
}

void GhostEngine::reset()
{
    if (! prepared)
        return;

    dryDelay.reset();

    for (auto& meter : inputPeak)
        meter.exchange (0.0f);
    for (auto& meter : outputPeak)
        meter.exchange (0.0f);
    swellPeak.exchange (0.0f);

    started = false;
}

void GhostEngine::setBlockTargets (const GhostSettings& settings) noexcept
{
    // Live mode takes the dry path off the delay. Whatever the delay still holds belongs to the
    // other timing and must not come out late.
    if (settings.live != live)
    {
        live = settings.live;
        dryDelay.reset();
    }

    started = true;
}

void GhostEngine::process (juce::AudioBuffer<float>& buffer, const GhostSettings& settings) noexcept
{
    const auto n = std::min (buffer.getNumChannels(), channels);
    const auto numSamples = buffer.getNumSamples();

    if (n < 1 || numSamples <= 0)
        return;

    if (! prepared)
    {
        if (! buffer.hasBeenCleared())
            buffer.clear();
        return;
    }

    setBlockTargets (settings);

    std::array<float, 2> inPeaks {};
    for (int ch = 0; ch < n; ++ch)
        inPeaks[static_cast<size_t> (ch)] = blockPeak (buffer, ch);

    auto* left = buffer.getWritePointer (0);
    auto* right = n > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int offset = 0; offset < numSamples;)
    {
        const auto len = std::min (maxBlock, numSamples - offset);

        if (chunkObserver)
            chunkObserver (len);

        runChunk (left + offset, right != nullptr ? right + offset : nullptr, len, settings);
        offset += len;
    }

    std::array<float, 2> outPeaks {};
    for (int ch = 0; ch < n; ++ch)
        outPeaks[static_cast<size_t> (ch)] = blockPeak (buffer, ch);

    if (n == 1)
    {
        inPeaks[1] = inPeaks[0];
        outPeaks[1] = outPeaks[0];
    }

    for (size_t ch = 0; ch < 2; ++ch)
    {
        raiseMeter (inputPeak[ch], inPeaks[ch]);
        raiseMeter (outputPeak[ch], outPeaks[ch]);
    }
}

void GhostEngine::runChunk (float* left, float* right, int n, const GhostSettings&) noexcept
{
    float* const chunk[] { left, right };
    const int numChannels = right != nullptr ? 2 : 1;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = chunk[ch];

        for (int i = 0; i < n; ++i)
        {
            // A single NaN or infinity would stay in the delay line for two seconds and then
            // poison everything downstream; silence is the only safe stand-in.
            const auto x = std::isfinite (samples[i]) ? samples[i] : 0.0f;

            if (live)
            {
                samples[i] = x;
                continue;
            }

            dryDelay.pushSample (ch, x);
            samples[i] = dryDelay.popSample (ch);
        }
    }
}

float GhostEngine::blockPeak (const juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    if (buffer.hasBeenCleared())
        return 0.0f;

    const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (channel),
                                                                   buffer.getNumSamples());
    return std::max (-range.getStart(), range.getEnd());
}

void GhostEngine::raiseMeter (std::atomic<float>& meter, float peak) noexcept
{
    if (peak > meter.load (std::memory_order_relaxed))
        meter.store (peak, std::memory_order_relaxed);
}
