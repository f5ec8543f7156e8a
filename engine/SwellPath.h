#pragma once

#include "dsp/LinearSmoother.h"
#include "dsp/SwellVerb.h"
#include "engine/ShiftDelays.h"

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
    LIVE it is silent and the voice passes undelayed. The gain's smoother is the engine's. */
class SwellPath
{
public:
    explicit SwellPath (LinearSmoother& gainSmoother) : gain (gainSmoother) {}

    /** Allocates; renders the first response for the first block's shift and HAUNT. */
    void prepare (double sampleRate, int maxBlock, int lookahead, ShiftDelays delays, float firstSemitones, int firstAmount);
    void reset();

    /** Empties the delay and the convolution (a switch in or out of LIVE). */
    void restart();

    /** Lands on the first block's settings: the swell counts as running. */
    void snap() noexcept;

    /** This block's shift (for the voice's delay) and HAUNT (for the response it asks for). */
    void setTarget (float semitones, int amount) noexcept;

    void setOffline (bool offline) noexcept { swell.offline.store (offline, std::memory_order_relaxed); }

    /** The voice in place (delayed), the swell's two channels out; `shifts` holds the voice's
        shift for every piece of `piece` samples that begins in this chunk, the first at
        `firstPiece`. Returns the swell's peak. */
    float process (float* voice, float* swellL, float* swellR, const double* shifts, int firstPiece, int piece, int n,
                   bool live) noexcept;

    float shiftDelayFor (double semitones) const noexcept { return delays.at (semitones); }
    const ShiftDelays& shiftDelays() const noexcept { return delays; }
    int lookahead() const noexcept { return swellLookahead; }

private:
    LinearSmoother& gain;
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
