#pragma once

#include "engine/GhostSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>

/** The whole sound of the plug-in: takes the host's buffer and one GhostSettings per block and
    processes it in place, in chunks of at most maxBlock samples.

    The voice chain is not in yet: every chunk sends the dry input through the latency-compensating
    delay, so the engine is a transparent delay of exactly the latency the processor reports. */
class GhostEngine
{
public:
    GhostEngine();

    /** Off the audio thread; allocates. Ends in reset(). */
    void prepare (double sampleRate, int maxBlock, int channels, const GhostSettings& settings);

    /** Clears all audio state. Does nothing before the first prepare(). */
    void reset();

    /** Audio thread: never allocates, locks or waits. */
    void process (juce::AudioBuffer<float>& buffer, const GhostSettings& settings) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getChannels() const noexcept { return channels; }
    int getMaxBlock() const noexcept { return maxBlock; }
    int getTotalLatency() const noexcept { return totalLatency; }
    int getSwellLookahead() const noexcept { return swellLookahead; }
    bool isPrepared() const noexcept { return prepared; }
    bool isLive() const noexcept { return live; }

    /** Told the length of every chunk as it starts; lets a test see how blocks are cut. */
    std::function<void (int)> chunkObserver;

    // Peak magnitudes since the editor last took them (it exchanges each with 0).
    std::array<std::atomic<float>, 2> inputPeak { 0.0f, 0.0f };
    std::array<std::atomic<float>, 2> outputPeak { 0.0f, 0.0f };
    std::atomic<float> swellPeak { 0.0f };

    // Given by the processor before prepare(): the largest latency the host accepts, 0 for none.
    int latencyCap = 0;

    /** 2 s at the rate, rounded half away from zero, or the cap when it is positive and smaller. */
    static int latencyFor (double sampleRate, int cap) noexcept;

private:
    void setBlockTargets (const GhostSettings& settings) noexcept;
    void runChunk (float* left, float* right, int n, const GhostSettings& settings) noexcept;

    static float blockPeak (const juce::AudioBuffer<float>& buffer, int channel) noexcept;
    static void raiseMeter (std::atomic<float>& meter, float peak) noexcept;

    double sampleRate = 48000.0;
    int channels = 2;
    int maxBlock = 512;
    int totalLatency = 96000;
    int swellLookahead = 96000;
    int voiceLatency = 0;
    int vocoderLatency = 0;

    bool live = false;
    bool started = false;
    bool prepared = false;

    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> dryDelay;
};
