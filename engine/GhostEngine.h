#pragma once

#include "engine/BlockTargets.h"
#include "engine/BreathLayer.h"
#include "engine/EngineSmoothers.h"
#include "engine/GateStage.h"
#include "engine/GhostSettings.h"
#include "engine/HallSend.h"
#include "engine/OutputStage.h"
#include "engine/PitchVoice.h"
#include "engine/RingBlend.h"
#include "engine/ShiftDelays.h"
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
    with the dry signal delayed by the same total latency. */
class GhostEngine
{
public:
    GhostEngine();
    ~GhostEngine();

    /** Off the audio thread; allocates. Ends in reset(). */
    void prepare (double sampleRate, int maxBlock, int channels, const GhostSettings& settings);

    /** Clears all audio state; allocates only the loudness meters. Does nothing before prepare(). */
    void reset();

    /** Audio thread: never allocates, locks or waits. */
    void process (juce::AudioBuffer<float>& buffer, const GhostSettings& settings) noexcept;

    /** Switches between the normal and the live timing. */
    void applyLive (bool on) noexcept;

    /** The pitch voice's extra delay for a shift (ShiftDelays, measured for the prepared rate). */
    float shiftDelayFor (double semitones) const noexcept;

    /** 2 s at the rate, rounded half away from zero, or the cap when it is positive and smaller. */
    static int latencyFor (double sampleRate, int cap) noexcept;

    /** With the host rendering offline, a changed swell is made within the block that asks for it,
        and prepare starts from a new pitch voice (a bounce never depends on what played before). */
    void setOffline (bool isOffline) noexcept
    {
        offline = isOffline;
        swell.setOffline (isOffline);
    }

    double getSampleRate() const noexcept { return sampleRate; }
    int getChannels() const noexcept { return channels; }
    int getMaxBlock() const noexcept { return maxBlock; }
    int getTotalLatency() const noexcept { return totalLatency; }
    int getSwellLookahead() const noexcept { return swell.lookahead(); }
    int getVoiceLatency() const noexcept { return pitch.latency(); }
    int getVocoderLatency() const noexcept { return breath.latency(); }
    bool isPrepared() const noexcept { return prepared; }
    bool isLive() const noexcept { return live; }
    bool isBreathRunning() const noexcept { return breath.isRunning(); }
    float getAutoGain() const noexcept { return output.levelMatch(); }
    double getFormantRatio() const noexcept { return targets.formantRatio; }
    const wrtx::ShiftDelays& getShiftDelays() const noexcept { return swell.shiftDelays(); }

    // Peak magnitudes since the editor last took them (it exchanges each with 0).
    std::array<std::atomic<float>, 2> inputPeak { 0.0f, 0.0f };
    std::array<std::atomic<float>, 2> outputPeak { 0.0f, 0.0f };
    std::atomic<float> swellPeak { 0.0f };

    // Given by the processor before prepare(): the largest latency the host accepts, 0 for none.
    int latencyCap = 0;

    /** The smoothed values; public so that their ramps can be watched. */
    using Smoothers = wrtx::EngineSmoothers;
    Smoothers smooth;

private:
    void setBlockTargets (const GhostSettings& settings) noexcept;
    void applyTargets (const wrtx::BlockTargets& targets, bool snap) noexcept;
    void snapTargets (const wrtx::BlockTargets& targets, bool liveRequested) noexcept;
    void updateLiveBookkeeping (bool liveRequested) noexcept;
    void runChunk (float* left, float* right, int n, const GhostSettings& settings) noexcept;

    /** The input, cleaned of non-finite samples: the dry pair (muted for a moment after a live
        switch) and the voice, its mono sum at INPUT. */
    void inputStage (const float* left, const float* right, int n) noexcept;

    static float blockPeak (const juce::AudioBuffer<float>& buffer, int channel) noexcept;
    static void raiseMeter (std::atomic<float>& meter, float peak) noexcept;

    // Configuration.
    double sampleRate = 48000.0;
    int channels = 2;
    int maxBlock = 512;
    int totalLatency = 96000;

    bool prepared = false;
    bool offline = false;
    bool started = false;
    bool live = false;
    bool liveSwitchPending = false;
    int liveMute = 0;

    // The stages, in the order the voice meets them.
    wrtx::GateStage gate;
    wrtx::WhisperStage whisper;
    wrtx::BreathLayer breath { smooth.breathGain };
    wrtx::PitchVoice pitch { smooth.semitones, smooth.wobble, smooth.voiceActive };
    wrtx::RingBlend ring { smooth.ringMix };
    wrtx::SwellPath swell { smooth.swellGain };
    wrtx::HallSend hall { smooth.hallTrim, smooth.hallMix };
    wrtx::OutputStage output { smooth };

    // What this block's settings ask for.
    wrtx::BlockTargets targets;

    // Between the stages, maxBlock samples each.
    std::vector<float> dryL, dryR, voiceIn, muteGain, voiceBreath, voicePath, swellL, swellR, hallL, hallR;
};
