#pragma once

#include "engine/GhostEngine.h"
#include "parameters/GhostSettings.h"
#include "engine/MeterPeaks.h"
#include "midi/MidiLearnManager.h"
#include "plugin/HostValueHandOver.h"
#include "plugin/UndoHistory.h"
#include "presets/PresetTarget.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <mutex>

/** The plug-in's audio processor: owns the parameters and the engine, turns the parameter values
    into one GhostSettings per block and keeps the host told of the latency.

    The latency is told to the host from the message thread only: the framework takes a lock and
    its wrappers post messages when it changes. When "live" changes on another thread (automation
    arriving with the audio) that thread only raises a flag, and a timer on the message thread
    reports within latencyPollMilliseconds. */
class WRTXProcessor : public juce::AudioProcessor,
                      public WRTXPresetTarget,
                      private juce::AudioProcessorValueTreeState::Listener,
                      private juce::Timer
{
public:
    /** Makes the editor the host asks for; the editor lives in a layer above this one, so whoever
        builds the plug-in hands its factory in. Without one the host's generic editor shows. */
    using EditorFactory = juce::AudioProcessorEditor* (*) (WRTXProcessor&);

    explicit WRTXProcessor (EditorFactory factory = nullptr);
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

    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram; }
    void setCurrentProgram (int program) override;
    const juce::String getProgramName (int program) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int size) override;

    /** "Reset to default": factory preset 0 as one undoable step. */
    void resetToDefaults();

    /** Where the settings came from: "user:" and a file name, or "program:" and a number. */
    juce::String presetTag() const;
    void applyPresetTag (const juce::String& tag);

    std::unique_ptr<juce::XmlElement> userPresetXml() override;
    bool loadUserPresetState (const juce::XmlElement& xml, const juce::String& name) override;
    void setUserPresetName (const juce::String& name) override;

    /** The user preset the settings came from, empty when they came from a factory program. A
        host may change programs on its own thread while the editor reads this one. */
    juce::String getUserPresetName() const;

    enum class Slot
    {
        A = 0,
        B = 1
    };

    void selectCompareSlot (Slot slot);
    void copyAToB();
    Slot getCurrentSlot() const;

    /** The parameter values as one record, with a value a host has just handed over in place of
        its parameter's; safe on any thread. */
    GhostSettings readSettings() const noexcept;

    /** Audio thread: a plain value a plug-in format took from its host (an LV2 control port) for
        the parameter at this row of the parameter table. It reaches the sound from this block on,
        and the parameter, with host notification, on the message thread's next tick; nothing here
        allocates, locks or waits. Held to the parameter's range; not-a-number is passed over. */
    void offerHostValue (int row, float plain) noexcept { hostValues.offer (row, plain); }

    /** The latency rule for the rate prepared and the LIVE setting of this moment (a value just
        handed over included); safe on the audio thread. */
    int latencySamplesNow() const noexcept { return latencyNow(); }

    /** Message thread (or the preparing thread): tells the host the latency of the latency rule
        when it differs from the last report. */
    void reportLatency();

    /** True while a change of latency waits for the message thread to report it. */
    bool isLatencyReportDue() const noexcept { return latencyReportDue.load(); }

    static constexpr int latencyPollMilliseconds = 20;

    /** The latency rule: none in live mode, else 2 s at the rate, capped when a cap is set. */
    static int latencyFor (double sampleRate, int cap, bool live) noexcept;

    /** The largest latency a plug-in format accepts; 0 for no limit. */
    static int latencyCapFor (WrapperType wrapper) noexcept;

    int getLatencyCap() const noexcept { return latencyCap.load(); }
    double getCurrentSampleRate() const noexcept { return sampleRate.load(); }

    // What an editor sees of the processor, all of it for the message thread unless said otherwise.

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    wrtx::UndoHistory& getUndoHistory() noexcept { return undoHistory; }
    MidiLearnManager& getMidiLearn() noexcept { return midiLearn; }
    const GhostEngine& getEngine() const noexcept { return engine; }

    bool canUndo() const { return undoHistory.canUndo(); }
    bool canRedo() const { return undoHistory.canRedo(); }
    void undo();
    void redo();

    /** The engine's peaks since the last call, each taken in one exchange with 0 (any thread, but
        meant for one reader: each peak is handed out once). */
    wrtx::MeterPeaks takeMeters() noexcept;

    /** Told, on the message thread, whenever the preset, the program, the A/B slot or the whole
        state changed without the editor asking: a host's program change, a restored session. */
    void addSurfaceListener (juce::ChangeListener* listener) { surfaceChanges.addChangeListener (listener); }
    void removeSurfaceListener (juce::ChangeListener* listener) { surfaceChanges.removeChangeListener (listener); }

private:
    void setPresetName (const juce::String& name);

    const EditorFactory editorFactory;
    juce::String userPresetName;
    mutable std::mutex presetNameLock;
    juce::AudioProcessorValueTreeState parameters;
    GhostEngine engine;
    std::atomic<int> currentProgram { 0 };
    wrtx::UndoHistory undoHistory;
    MidiLearnManager midiLearn;
    juce::ChangeBroadcaster surfaceChanges;


    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;

    // The values a host handed over on the audio thread, set on their parameters: on the timer's
    // tick, and before anything that saves or replaces the whole state.
    HostValueHandOver hostValues;
    void takeHostValues();
    bool liveRequested() const noexcept;
    int latencyNow() const noexcept;

    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<int> latencyCap { 0 };
    std::atomic<int> reportedLatency { -1 };
    std::atomic<bool> latencyReportDue { false };

    Slot currentSlot = Slot::A;
    wrtx::Snapshot otherSlot;
    wrtx::UndoHistory::Stacks otherStacks;
    mutable std::mutex compareLock;

    juce::ValueTree compareState() const;
    void readCompareState (const juce::ValueTree& compare);
    void notifyHostOfRestoredValues();

    // Each parameter's raw value in the table's order, looked up once.
    using RawValues = std::array<std::atomic<float>*, wrtx::parameters::count>;
    const RawValues raw;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WRTXProcessor)
};
