/*
 * Sums the voice path into the swell, pre-delays the trimmed sum and runs it through a hall
 * reverb, writing the hall mix sample by sample for the output stage. setTargets moves the trim
 * and mix smoothers and sets a new decay only when the hall length changed. process runs the hall
 * while its mix is heard, then lets the tail drain silently until it has stayed quiet for a
 * chunk's worth of samples.
 */
#include "engine/HallSend.h"

#include <algorithm>
#include <cmath>

namespace wrtx
{

namespace
{
    constexpr double predelaySeconds = 0.03;
    constexpr float quietTail = 1e-6f;  // a tail under this for a whole chunk has ended
} // namespace

void HallSend::prepare (const StageSetup& setup)
{
    sampleRate = setup.sampleRate;
    maxBlock = setup.maxBlock;
    trim.reset (setup.samplesIn (StageSetup::rampSeconds));
    mix.reset (setup.samplesIn (StageSetup::rampSeconds));

    // Truncated to whole samples, not rounded.
    predelaySamples = static_cast<int> (predelaySeconds * sampleRate);  // whole samples
    predelay.prepare (2, predelaySamples);

    hall.prepare (sampleRate);
    hall.setVoiceShape();
    // Forgets the last decay, so that the next setTargets sets it again on the freshly prepared
    // hall.
    lastDecay = -1.0f;
}

void HallSend::reset()
{
    hall.prepare (sampleRate);
    hall.setVoiceShape();
    lastDecay = -1.0f;
    predelay.reset();
}

void HallSend::setSeconds (double seconds) noexcept
{
    const auto decay = orveldsp::HallReverb::decayForSeconds (static_cast<float> (seconds));
    // Small changes are ignored, so a steady length does not reset the hall's decay every block.
    if (std::abs (decay - lastDecay) > 0.0001f)
    {
        hall.setDecay (decay);
        lastDecay = decay;
    }
}

void HallSend::setTargets (const BlockTargets& targets, bool snap) noexcept
{
    if (snap)
    {
        trim.setCurrentAndTargetValue (targets.hallTrim);
        mix.setCurrentAndTargetValue (targets.hallMix);
        // A snap counts the hall as running with nothing idle, so a hall that starts unheard still
        // drains at least once before it stops.
        running = true;
        idle = 0;
    }
    else
    {
        trim.setTargetValue (targets.hallTrim);
        mix.setTargetValue (targets.hallMix);
    }
    setSeconds (targets.hallSeconds);
}

void HallSend::process (Chunk& chunk) noexcept
{
    const auto* voice = chunk.voicePath;
    auto* swellL = chunk.swellL;
    auto* swellR = chunk.swellR;
    auto* hallL = chunk.hallL;
    auto* hallR = chunk.hallR;
    const auto n = chunk.n;

    // Whether the hall is heard is judged as the chunk begins; then the mix moves on for the output.
    const auto heard = mix.isSmoothing() || mix.getCurrentValue() != 0.0f;
    for (int i = 0; i < n; ++i)
        chunk.hallMix[i] = mix.getNextValue();

    for (int i = 0; i < n; ++i)
    {
        const auto g = trim.getNextValue();
        swellL[i] += voice[i];
        swellR[i] = voice[i] + swellR[i];

        hallL[i] = predelay.process (0, swellL[i] * g, predelaySamples);
        hallR[i] = predelay.process (1, swellR[i] * g, predelaySamples);
    }

    if (heard)
    {
        running = true;
        idle = 0;
        hall.process (hallL, hallR, hallL, hallR, n);
        return;
    }

    std::fill (hallL, hallL + n, 0.0f);
    std::fill (hallR, hallR + n, 0.0f);

    if (running)
    {
        // The tail drains silently; the hall stops once it has stayed quiet for a chunk.
        hall.process (hallL, hallR, hallL, hallR, n);
        auto loudest = 0.0f;
        for (int i = 0; i < n; ++i)
            loudest = std::max ({ loudest, std::abs (hallL[i]), std::abs (hallR[i]) });
        // Idle counts consecutive quiet samples and is capped at 4 * maxBlock so it cannot grow
        // without bound. One loud sample resets it to 0. With maxBlock 512, the hall stops after
        // 512 quiet samples.
        idle = loudest < quietTail ? std::min (idle + n, 4 * maxBlock) : 0;
        running = idle < maxBlock;

        // The drained tail is thrown away because the hall is not heard while its mix is zero.
        std::fill (hallL, hallL + n, 0.0f);
        std::fill (hallR, hallR + n, 0.0f);
    }
}

} // namespace wrtx
