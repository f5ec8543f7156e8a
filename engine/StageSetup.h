#pragma once

#include "engine/BlockTargets.h"

#include <cmath>

namespace wrtx
{

/** What every stage of the engine is prepared for: the same for all of them, worked out once by
    the engine. */
struct StageSetup
{
    double sampleRate = 48000.0;
    int maxBlock = 512;        // the most samples one chunk brings
    int channels = 2;          // 1 or 2
    int loudnessBlock = 480;   // the loudness meters' 10 ms in samples
    int totalLatency = 96000;  // what the host is told: the dry path's delay
    int latencyCap = 0;        // the largest latency the host accepts, 0 for none
    int voiceLatency = 0;      // the breath layer's and the pitch voice's delays: the swell's look-ahead is what they leave
    bool offline = false;      // the host renders offline: nothing may depend on what was rendered before
    BlockTargets first;        // what the first block asks for, so that what is built fits it at once

    /** A time in whole samples, rounded down: the smoothers' ramps. */
    int samplesIn (double seconds) const noexcept { return static_cast<int> (std::floor (seconds * sampleRate)); }

    // Ramp times of the smoothed values: most 20 ms, the live switch's fade and the unmute 10 ms,
    // the pitch and the wobble depth 50 ms (shorter ramps of the shift are heard as steps).
    static constexpr double rampSeconds = 0.02, fadeSeconds = 0.01, pitchRampSeconds = 0.05;
};

} // namespace wrtx
