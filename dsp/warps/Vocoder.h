#pragma once

#include "dsp/warps/FilterBank.h"

#include <array>

namespace warps
{

/** A 20-band channel vocoder: the modulator's band envelopes imposed on the carrier's bands. */
class Vocoder
{
public:
    struct Follower
    {
        float attack = 0.1f, decay = 0.1f, state = 0.0f, peak = 0.0f, freeze = 0.0f;
    };

    struct GainPair
    {
        float g1 = 0.0f, g2 = 0.0f;
    };

    void Init (float sampleRate) noexcept;
    void Process (const float* modulator, const float* carrier, float* out, int n) noexcept;

    float release = 0.5f;
    float formantShift = 0.5f;

    FilterBank modulatorBank, carrierBank;
    std::array<GainPair, numBands> previousGain {}, newGain {};
    std::array<Follower, numBands> followers {};
    float limiterEnvelope = 0.5f;
};

/** sc: a soft clip, x (27 + x^2) / (27 + 9 x^2) within +-3, +-1 beyond. */
float softClip (float x) noexcept;

} // namespace warps
