#pragma once

#include "engine/GhostEngine.h"
#include "engine/GhostSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** The plug-in's audio processor: owns the parameters and the engine, turns the parameter values
    into one GhostSettings per block and keeps the host told of the latency. */
class WRTXProcessor : public juce::AudioProcessor,
                      private juce::AudioProcessorValueTreeState::Listener
{
public:
    WRTXProcessor();
    ~WRTXProcessor() override;

    const juce::String getName() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    double getTailLengthSeconds() const override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorParameter* getBypassParameter() const override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    /** The ten raw parameter values as one record; safe on any thread. */
    GhostSettings readSettings() const noexcept;

    /** Tells the host the latency of the latency rule when it differs from the last report. */
    void reportLatency() noexcept;

    /** The latency rule: none in live mode, else 2 s at the rate, capped when a cap is set. */
    static int latencyFor (double sampleRate, int cap, bool live) noexcept;

    /** The largest latency a plug-in format accepts; 0 for no limit. */
    static int latencyCapFor (WrapperType wrapper) noexcept;

    int getLatencyCap() const noexcept { return latencyCap.load(); }
    double getCurrentSampleRate() const noexcept { return sampleRate.load(); }

    juce::AudioProcessorValueTreeState parameters;
    GhostEngine engine;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    bool liveRequested() const noexcept;

    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<int> latencyCap { 0 };

    struct RawValues
    {
        std::atomic<float>* haunt;
        std::atomic<float>* whisper;
        std::atomic<float>* drift;
        std::atomic<float>* space;
        std::atomic<float>* type;
        std::atomic<float>* live;
        std::atomic<float>* mix;
        std::atomic<float>* input;
        std::atomic<float>* output;
        std::atomic<float>* bypass;
    };
    const RawValues raw;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WRTXProcessor)
};

/** The plug-in's entry point: a new processor for every instance a host (or the renderer) makes. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
