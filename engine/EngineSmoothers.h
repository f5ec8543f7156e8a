#pragma once

#include "dsp/LinearSmoother.h"

namespace wrtx
{

/** The engine's smoothed values, in one place so that their ramps can be watched; each stage is
    handed the ones it moves. */
struct EngineSmoothers
{
    LinearSmoother inputGain, outputGain, engage, liveFade, unmuteGain, voiceActive, hauntTrim,
        swellGain, breathGain, ringMix, hallMix, hallTrim, mixAmount, semitones, wobble;
};

} // namespace wrtx
