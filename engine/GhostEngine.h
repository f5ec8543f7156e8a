#pragma once

#include "dsp/GateEngine.h"
#include "dsp/HallReverb.h"
#include "dsp/LinearSmoother.h"
#include "dsp/RbVoice.h"
#include "dsp/SwellVerb.h"
#include "dsp/airwindows/Effect.h"
#include "engine/BlockTargets.h"
#include "engine/BreathLayer.h"
#include "engine/GhostSettings.h"
#include "engine/LoudnessMeter.h"
#include "engine/ShiftDelays.h"
#include "engine/WhisperStage.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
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

    /** With the host rendering offline, a changed swell is made within the block that asks for it. */
    void setOffline (bool offline) noexcept { swell.offline.store (offline, std::memory_order_relaxed); }

    double getSampleRate() const noexcept { return sampleRate; }
    int getChannels() const noexcept { return channels; }
    int getMaxBlock() const noexcept { return maxBlock; }
    int getTotalLatency() const noexcept { return totalLatency; }
    int getSwellLookahead() const noexcept { return swellLookahead; }
    int getVoiceLatency() const noexcept { return voiceLatency; }
    int getVocoderLatency() const noexcept { return breath.latency(); }
    bool isPrepared() const noexcept { return prepared; }
    bool isLive() const noexcept { return live; }
    bool isBreathRunning() const noexcept { return breath.isRunning(); }
    float getAutoGain() const noexcept { return autoGain; }
    double getFormantRatio() const noexcept { return formantRatio; }
    const wrtx::ShiftDelays& getShiftDelays() const noexcept { return shiftDelays; }

    // Peak magnitudes since the editor last took them (it exchanges each with 0).
    std::array<std::atomic<float>, 2> inputPeak { 0.0f, 0.0f };
    std::array<std::atomic<float>, 2> outputPeak { 0.0f, 0.0f };
    std::atomic<float> swellPeak { 0.0f };

    // Given by the processor before prepare(): the largest latency the host accepts, 0 for none.
    int latencyCap = 0;

    /** The smoothed values, in member order; public so that their ramps can be watched. */
    struct Smoothers
    {
        wrtx::LinearSmoother inputGain, outputGain, engage, liveFade, unmuteGain, voiceActive, hauntTrim,
            swellGain, breathGain, ringMix, hallMix, hallTrim, mixAmount, semitones, wobble;
    } smooth;

private:
    void setBlockTargets (const GhostSettings& settings) noexcept;
    void applyTargets (const wrtx::BlockTargets& targets, bool snap) noexcept;
    void snapTargets (const wrtx::BlockTargets& targets, bool liveRequested) noexcept;
    void updateLiveBookkeeping (bool liveRequested) noexcept;
    void runChunk (float* left, float* right, int n, const GhostSettings& settings) noexcept;

    void inputStage (const float* left, const float* right, int n) noexcept;
    void gateStage (int n) noexcept;
    void pitchStage (int n) noexcept;
    void feedLiveShifter (int offset, int k, double totalSemitones, bool useOutput) noexcept;
    void ringStage (int n) noexcept;
    void swellStage (int n) noexcept;
    void hallStage (int n) noexcept;
    void outputStage (float* left, float* right, int n, const GhostSettings& settings) noexcept;

    static float blockPeak (const juce::AudioBuffer<float>& buffer, int channel) noexcept;
    static void raiseMeter (std::atomic<float>& meter, float peak) noexcept;

    // Configuration.
    double sampleRate = 48000.0;
    int channels = 2;
    int maxBlock = 512;
    int totalLatency = 96000;
    int swellLookahead = 96000;
    int voiceLatency = 0;

    // Flags.
    bool live = false;
    bool started = false;
    bool liveSwitchPending = false;
    bool prepared = false;

    // Counters and states.
    int liveMute = 0;
    bool glitchArmed = true;
    bool ringRunning = true;
    bool swellRunning = true;
    bool hallRunning = true;
    int glitchWarm = 0;
    int glitchWarmNeeded = 2880;
    int swellIdle = 0, hallIdle = 0;

    // Gate.
    drgate::Engine gate;
    std::array<std::vector<double>, 2> gateIn, gateOut;

    wrtx::WhisperStage whisper;

    wrtx::BreathLayer breath { smooth.breathGain };

    // Pitch.
    wrtx::RbVoice voice;
    std::unique_ptr<orvelworks::airwindows::Effect> livePitch;
    std::unique_ptr<orvelworks::airwindows::Effect> ring;
    double wobblePhase = 0.0;

    // Swell.
    wrtx::SwellVerb swell;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> swellDelay;
    wrtx::ShiftDelays shiftDelays;
    float shiftDelayNow = 0.0f, shiftDelayTarget = 0.0f;
    std::array<double, 16> pitchTrace {};
    bool shiftStarted = false;
    int shiftDelayRounded = 0;

    // Hall.
    orveldsp::HallReverb hall;
    float lastHallDecay = -1.0f;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> hallPredelay;

    // Output.
    juce::dsp::FirstOrderTPTFilter<float> outputHighPass;
    juce::dsp::Compressor<float> limiter;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> dryDelay;

    // Scratch, maxBlock samples each.
    std::vector<float> dryL, dryR, voiceIn, muteGain, voiceBreath, voicePath,
        swellL, swellR, hallL, hallR, scratchL, scratchR;

    // Voicing: what this block's settings ask for.
    wrtx::BlockTargets targets;
    double formantRatio = 1.0;

    // Loudness.
    int loudnessBlock = 480;
    int wetPos = 0;
    wrtx::LoudnessMeter dryLoud, wetLoud;
    std::vector<float> dryBlock, wetBlock;
    std::array<double, 2> wetPower {};
    double wetPowerCount = 0.0;
    double wetPowerMinRate = 0.0;
    // The level match's value until the first phrase has been measured: +2 dB.
    static constexpr float levelMatchStart = 1.2589254f;
    float autoGain = levelMatchStart;
    float autoGainCoef = 0.0f;
    float autoGainTarget = 1.0f;
    bool autoGainValid = false;
};
