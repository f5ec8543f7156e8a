#pragma once

#include "dsp/LinearSmoother.h"
#include "dsp/SwellVerb.h"
#include "engine/BlockTargets.h"
#include "engine/Chunk.h"
#include "engine/ShiftDelays.h"
#include "engine/StageSetup.h"

#include <juce_dsp/juce_dsp.h>

namespace wrtx
{

/** HAUNT's path: the reversed swell convolved from the voice, and the voice itself delayed by the
    swell's look-ahead so that the swell rises into it. A shifted voice comes out later (the shift
    delays), so the voice's delay is shortened by the current shift's delay, moving at most 0.01
    sample per sample, and the swell's response is rendered for the look-ahead less that delay
    (rounded to 16 samples, so that small moves render nothing new).

    The swell is computed while its gain is heard, then until its convolution has drained; with
    the gain heard it also stops once the voice has been silent for longer than the response. In
    LIVE it is silent and the voice passes undelayed. */
class SwellPath
{
public:
    /** Allocates; the look-ahead is what the total latency leaves after the voice's delays, and
        the first response is rendered for the first block's shift and HAUNT. */
    void prepare (const StageSetup& setup);
    void reset();

    /** Empties the delay and the convolution (a switch in or out of LIVE). */
    void restart();

    /** This block's swell gain, shift (for the voice's delay) and HAUNT (for the response it asks
        for). The first block after a reset lands on them at once, the swell counting as running. */
    void setTargets (const BlockTargets& targets, bool snap) noexcept;

    void setOffline (bool offline) noexcept { swell.offline.store (offline, std::memory_order_relaxed); }

    /** The voice path in place (delayed), the swell's two channels out, following the shift of
        each piece of the pitch voice that began in the chunk; leaves the swell's peak in it. */
    void process (Chunk& chunk) noexcept;

    int lookahead() const noexcept { return swellLookahead; }

private:
    float shiftDelayFor (double semitones) const noexcept { return delays.at (semitones); }
    void snap() noexcept;
    void setTarget (float semitones, double seconds) noexcept;

    LinearSmoother gain;
    int maxBlock = 512;
    int swellLookahead = 96000;
    ShiftDelays delays;

    SwellVerb swell;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> voiceDelay;
    float shiftDelayNow = 0.0f, shiftDelayTarget = 0.0f;
    bool shiftStarted = false;

    bool running = true;
    int idle = 0;
    int quietFor = 0;     // samples since the voice was last above silence
    float lastPeak = 0.0f;
    int settleLength = 12000, settleLeft = 0;
    SwellShape lastInstalled;

    bool hasDrainedOnSilence (const float* voice, int n) noexcept;
};

} // namespace wrtx
