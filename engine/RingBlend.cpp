#include "engine/RingBlend.h"

#include "dsp/airwindows/Registry.h"

#include <cmath>

namespace wrtx
{

namespace
{
    // The ring modulator's output level in the blend (-4.7 dB).
    constexpr float ringLevel = 0.5807644f;

    // Its settings: the two frequency controls, the soft drive and fully wet.
    constexpr float ringFrequency = 0.4184049f, ringDrive = 0.45f, ringWet = 1.0f;
} // namespace

RingBlend::RingBlend()
    : ring (orvelworks::airwindows::create ("RingModulator", { "Wraithtone", "restless.ring" }))
{
}

void RingBlend::prepare (const StageSetup& setup)
{
    const auto sampleRate = setup.sampleRate;
    const auto maxBlock = setup.maxBlock;
    mix.reset (setup.samplesIn (StageSetup::rampSeconds));
    ringL.assign (static_cast<size_t> (maxBlock), 0.0f);
    ringR.assign (static_cast<size_t> (maxBlock), 0.0f);
    if (ring == nullptr)
        return;

    ring->setSampleRate (sampleRate);
    ring->setParameter (0, ringFrequency);
    ring->setParameter (1, ringFrequency);
    ring->setParameter (2, ringDrive);
    ring->setParameter (3, ringWet);
}

void RingBlend::reset() noexcept
{
    if (ring == nullptr)
        return;

    ring->reset();
    float* scratch[] { ringL.data(), ringR.data() };
    ring->process (scratch, scratch, 0);
    ring->process (scratch, scratch, 0);

    // The modulator glides to its frequency over its first call: one sample of silence lands it
    // there, so that the first block's length (the host's buffer) leaves no trace in its phase.
    ringL[0] = ringR[0] = 0.0f;
    ring->process (scratch, scratch, 1);
}

void RingBlend::setTargets (const BlockTargets& targets, bool snap) noexcept
{
    if (snap)
        mix.setCurrentAndTargetValue (targets.ringMix);
    else
        mix.setTargetValue (targets.ringMix);
}

void RingBlend::process (Chunk& chunk) noexcept
{
    auto* voice = chunk.voicePath;
    const auto n = chunk.n;
    if (ring == nullptr || ! (mix.isSmoothing() || mix.getCurrentValue() != 0.0f))
        return;

    float* in[] { voice, voice };
    float* out[] { ringL.data(), ringR.data() };
    ring->process (in, out, n);

    for (int i = 0; i < n; ++i)
    {
        const auto a = mix.getNextValue();
        const auto x = voice[i];
        const auto q = ringL[static_cast<size_t> (i)] * ringLevel;
        voice[i] = (x + (q - x) * a) / std::sqrt ((1.0f - a) * (1.0f - a) + 0.5f * a * a);
    }
}

} // namespace wrtx
