#pragma once

#include "engine/BlockTargets.h"
#include "engine/BreathLayer.h"
#include "engine/Chunk.h"
#include "engine/GateStage.h"
#include "parameters/GhostSettings.h"
#include "engine/HallSend.h"
#include "engine/InputStage.h"
#include "engine/OutputStage.h"
#include "engine/PitchVoice.h"
#include "engine/RingBlend.h"
#include "engine/StageSetup.h"
#include "engine/SwellPath.h"
#include "engine/WhisperStage.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

/** The whole sound of the plug-in: takes the host's buffer and one GhostSettings per block and
    processes it in place, in chunks of at most maxBlock samples.

    The voice (the input's mono sum) is gated, thinned by the whisper EQ with loudness make-up,
    joined by the breath layer, pitch-shifted with a slow wobble (or, live, by a zero-latency
    shifter), ring-modulated for Restless, delayed by the swell's look-ahead while the reversed swell
    is convolved from it, sent through the hall, level-matched to the dry input, limited and mixed
    with the dry signal delayed by the same total latency. Each stage keeps its own state and
    smoothed values; the engine hands them one setup, the block's targets and the chunks, and runs
    the switch in and out of LIVE. */
class GhostEngine
{
public:
    GhostEngine();
    ~GhostEngine();

    /** Off the audio thread; allocates. `latencyCap` is the largest latency the host accepts (0
        for none). Ends in reset(). */
    void prepare (double sampleRate, int maxBlock, int channels, const GhostSettings& settings, int latencyCap = 0);

    /** Clears all audio state; allocates only the loudness meters. Does nothing before prepare(). */
    void reset();

    /** Audio thread: never allocates, locks or waits. */
    void process (juce::AudioBuffer<float>& buffer, const GhostSettings& settings) noexcept;

    /** 2 s at the rate, rounded half away from zero, or the cap when it is positive and smaller. */
    static int latencyFor (double sampleRate, int cap) noexcept;

    /** With the host rendering offline, a changed swell is made within the block that asks for it,
        and prepare starts from a new pitch voice (a bounce never depends on what played before). */
    void setOffline (bool isOffline) noexcept
    {
        setup.offline = isOffline;
        swell.setOffline (isOffline);
        pitch.setOffline (isOffline);
    }

    /** Calls in which the pitch voice's worker had not delivered in time, so that the voice was
        silence there (a machine too busy to give it its time). */
    long missedHandOvers() const noexcept { return pitch.missedHandOvers(); }

    /** What the engine was prepared for: the rate, chunk size, channels and latencies it runs at. */
    const wrtx::StageSetup& preparedFor() const noexcept { return setup; }

    /** Whether the zero-latency path is the one running (a switch waits for its fade-out). */
    bool isLive() const noexcept { return live; }

    // Peak magnitudes since the editor last took them (it exchanges each with 0).
    std::array<std::atomic<float>, 2> inputPeak { 0.0f, 0.0f };
    std::array<std::atomic<float>, 2> outputPeak { 0.0f, 0.0f };
    std::atomic<float> swellPeak { 0.0f };

private:
    void setBlockTargets (const GhostSettings& settings) noexcept;
    void applyLive (bool on) noexcept;
    void updateLiveBookkeeping (bool liveRequested) noexcept;
    void runChunk (float* left, float* right, int n, const GhostSettings& settings) noexcept;

    static float blockPeak (const juce::AudioBuffer<float>& buffer, int channel) noexcept;
    static void raiseMeter (std::atomic<float>& meter, float peak) noexcept;

    wrtx::StageSetup setup;
    bool prepared = false;
    bool started = false;
    bool live = false;
    bool liveSwitchPending = false;

    // The stages, in the order the voice meets them.
    wrtx::InputStage input;
    wrtx::GateStage gate;
    wrtx::WhisperStage whisper;
    wrtx::BreathLayer breath;
    wrtx::PitchVoice pitch;
    wrtx::RingBlend ring;
    wrtx::SwellPath swell;
    wrtx::HallSend hall;
    wrtx::OutputStage output;

    // What this block's settings ask for.
    wrtx::BlockTargets targets;

    // Between the stages, maxBlock samples each.
    std::vector<float> dryL, dryR, voiceIn, muteGain, voiceBreath, voicePath, swellL, swellR, hallL, hallR, hallMix;
};
