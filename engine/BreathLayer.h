#pragma once

#include "dsp/LinearSmoother.h"
#include "dsp/SampleDelay.h"
#include "dsp/warps/WarpsBridge.h"
#include "engine/BlockTargets.h"
#include "engine/Chunk.h"
#include "engine/StageSetup.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace wrtx
{

/** WHISPER's breath layer: the voice through the vocoder on filtered noise (the Warps bridge at
    96 kHz), held at a level that follows the voice's own (a power ratio over 300 ms), 6 dB under
    it, at the gain the block asks for; and the dry voice delayed by the vocoder's latency so that
    the two line up.

    The layer starts 50 ms before its gain fades in, so the vocoder has settled, and stops being
    computed once the gain has faded out. prepare allocates; everything else is for the audio
    thread. */
class BreathLayer
{
public:
    void prepare (const StageSetup& setup);
    void reset() noexcept;

    /** Samples the vocoder's path lags the voice: the delay the aligned dry voice gets too. Known
        once prepared. */
    int latency() const noexcept { return vocoderLatency; }

    /** Whether the vocoder is being computed, and the breath's gain now. */
    bool isRunning() const noexcept { return running; }
    float gainNow() const noexcept { return gain.getCurrentValue(); }

    /** A block's breath gain: starts the layer (and holds the gain at 0 for its first 50 ms) or
        lets it stop once it has faded out. The first block after a reset lands on it at once,
        running exactly when it is above 0. */
    void setTargets (const BlockTargets& targets, bool snap) noexcept;

    /** Forgets the aligned voice (a switch in or out of LIVE). */
    void forgetAlignment() noexcept { align.reset(); }

    /** The voice and the mute gain in; the voice with the breath added, and the breath plus the
        aligned voice times the mute gain (the pitch voice's input) out. */
    void process (Chunk& chunk) noexcept;

private:
    LinearSmoother gain;
    double sampleRate = 48000.0;
    WarpsBridge bridge;
    int vocoderLatency = 0;
    SampleDelay align;
    std::vector<float> vocoded, spare;

    bool running = true;
    int hold = 0;

    std::array<double, 2> power {};  // the voice's and the vocoder's, smoothed over 300 ms
    double powerCoef = 0.0;
    float norm = 1.0f;
};

} // namespace wrtx
