#pragma once

#include "dsp/LinearSmoother.h"
#include "dsp/SampleDelay.h"
#include "dsp/warps/WarpsBridge.h"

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
    thread. The gain's smoother is the engine's (it is watched there). */
class BreathLayer
{
public:
    explicit BreathLayer (LinearSmoother& gainSmoother) : gain (gainSmoother) {}

    void prepare (double sampleRate, int maxBlock);
    void reset() noexcept;

    /** Samples the vocoder's path lags the voice: the delay the aligned dry voice gets too. */
    int latency() const noexcept { return vocoderLatency; }
    bool isRunning() const noexcept { return running; }

    /** Lands on a block's breath gain at once: running exactly when it is above 0. */
    void snap (float breathGain) noexcept;

    /** A block's breath gain: starts the layer (and holds the gain at 0 for its first 50 ms) or
        lets it stop once it has faded out. */
    void setTarget (float breathGain) noexcept;

    /** Forgets the aligned voice (a switch in or out of LIVE). */
    void forgetAlignment() noexcept { align.reset(); }

    /** The voice in; the voice with the breath added, and the breath plus the aligned voice times
        the mute gain (the pitch voice's input) out. */
    void process (const float* voice, const float* mute, float* voiceWithBreath, float* voicePath, int n) noexcept;

private:
    LinearSmoother& gain;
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
