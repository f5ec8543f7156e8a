#pragma once

#include "parameters/GhostSettings.h"
#include "engine/Voicing.h"

namespace wrtx
{

/** What one block's settings ask of the engine: the target of every smoothed value and the
    inputs of the designs that follow the settings. One pure function of the settings, so that the
    first block (which lands on its targets at once) and every later one (which ramps to them)
    agree to the last bit. */
struct BlockTargets
{
    voicing::Type type = voicing::Type::Ghost;  // clamped to the four types

    float inputGain = 1.0f;
    float outputGain = 1.0f;
    float engage = 1.0f;      // 0 when bypassed
    float swellGain = 1.0f;
    float breathGain = 0.0f;  // the breath layer, above WHISPER 50 % only
    float ringMix = 0.0f;
    float hallMix = 0.0f;
    float hallTrim = 1.0f;
    float mix = 1.0f;
    float hauntTrim = 1.0f;
    float semitones = 0.0f;
    float wobble = 0.0f;
    bool voiceMoves = false;  // the pitch voice is heard at all

    float eqAmount = 0.0f;    // the whisper EQ's depth
    double hallSeconds = 0.0;
    double formantRatio = 1.0;
    double swellSeconds = 0.05;  // how far ahead the swell starts, for HAUNT in whole percent

    static BlockTargets from (const GhostSettings& settings) noexcept;

    /** The ring modulator's share in Restless. */
    static constexpr float restlessRing = 0.18f;
};

} // namespace wrtx
