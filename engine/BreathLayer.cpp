/*
 * Adds a vocoded breath to the voice. Each block, setTargets starts or stops the vocoder and sets
 * the gain ramp. process then runs the vocoder on a copy of the voice and scales it to the voice's
 * level by their smoothed powers. It adds the breath to the voice and also sends it, with the
 * latency-aligned dry voice, into the muted pitch path. prepare sizes the buffers to the largest
 * block, so a chunk's n must not exceed it.
 */
#include "engine/BreathLayer.h"

#include "dsp/warps/WarpsHost.h"

#include <algorithm>
#include <cmath>

namespace wrtx
{

namespace
{
    constexpr float belowVoice = 0.5011872f;  // -6 dB: the breath under the voice it follows
    // A fixed x5 on the vocoder before its level is followed. The followed level cancels it
    // except where the ratio meets its clamp or the vocoder's power its floor.
    constexpr float vocoderMakeup = 5.0f;
    constexpr double levelSeconds = 0.3;
    constexpr double quietestVoicePower = 1e-10, quietestVocoderPower = 1e-12;
    constexpr double smallestRatio = 0.05, largestRatio = 20.0;
    constexpr double settleSeconds = 0.05;  // the vocoder runs this long at zero gain before it fades in
}

void BreathLayer::prepare (const StageSetup& setup)
{
    sampleRate = setup.sampleRate;
    const auto maxBlock = setup.maxBlock;
    gain.reset (setup.samplesIn (StageSetup::rampSeconds));
    bridge.prepare (sampleRate, maxBlock, 1, WarpsHost::vocoderDelay(), false);
    vocoderLatency = bridge.latency();

    align.prepare (1, vocoderLatency);

    vocoded.assign (static_cast<size_t> (maxBlock), 0.0f);
    spare.assign (static_cast<size_t> (maxBlock), 0.0f);
    // A one-pole coefficient for a 300 ms time constant: at 48 kHz it is 1 - exp(-1/14400), about
    // 0.0000694 per sample.
    powerCoef = 1.0 - std::exp (-1.0 / (levelSeconds * sampleRate));
}

void BreathLayer::reset() noexcept
{
    bridge.reset();
    bridge.setParams (0, WarpsHost::breathParams());
    align.reset();
    power = { 0.0, 0.0 };
    norm = 1.0f;
}

void BreathLayer::setTargets (const BlockTargets& targets, bool snap) noexcept
{
    const auto breathGain = targets.breathGain;
    if (snap)
    {
        gain.setCurrentAndTargetValue (breathGain);
        running = breathGain > 0.0f;
        hold = 0;
    }

    if (breathGain > 0.0f && ! running)
    {
        running = true;
        // At 48 kHz the hold is 2400 samples, during which the vocoder runs while the gain target
        // stays 0.
        hold = static_cast<int> (std::nearbyint (settleSeconds * sampleRate));
    }
    gain.setTargetValue (hold > 0 ? 0.0f : breathGain);
    // The layer stops only after the ramp has fully reached zero, so a fade-out is never cut
    // short.
    if (breathGain == 0.0f && running && ! gain.isSmoothing() && gain.getCurrentValue() == 0.0f)
        running = false;
}

void BreathLayer::process (Chunk& chunk) noexcept
{
    const auto* voice = chunk.voice;
    const auto* mute = chunk.mute;
    auto* voiceWithBreath = chunk.voiceWithBreath;
    auto* voicePath = chunk.voicePath;
    const auto n = chunk.n;

    if (running)
    {
        std::copy (voice, voice + n, vocoded.begin());
        bridge.process (vocoded.data(), spare.data(), n);
        hold = std::max (0, hold - n);
    }
    else
    {
        // Zeros keep the breath silent and let the vocoder's followed power decay.
        std::fill (vocoded.begin(), vocoded.begin() + n, 0.0f);
    }

    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<size_t> (i);
        const auto gb = gain.getNextValue();
        const auto m = voice[k];
        const auto w = vocoded[k] * vocoderMakeup;

        power[0] += powerCoef * (static_cast<double> (m) * static_cast<double> (m) - power[0]);
        power[1] += powerCoef * (static_cast<double> (w) * static_cast<double> (w) - power[1]);
        // Below either floor, norm keeps its last value rather than dividing by near-silence. For
        // example, a voice power four times the vocoder's gives a norm of 2.
        if (power[0] > quietestVoicePower && power[1] > quietestVocoderPower)
            norm = static_cast<float> (std::clamp (std::sqrt (power[0] / power[1]), smallestRatio, largestRatio));

        const auto b = w * norm * belowVoice * gb;
        voiceWithBreath[k] = m + b;

        const auto d = align.process (0, m, vocoderLatency);
        voicePath[k] = (b + d) * mute[k];
    }
}

} // namespace wrtx
