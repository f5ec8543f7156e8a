#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

/** Binds MIDI controllers to parameters by learning. The audio thread looks controllers up in a
    lock-free table and queues their values; a 60 Hz timer on the message thread applies them. The
    mappings live in the parameter state ("MIDI_MAPPINGS"), so the host's project keeps them. */
class MidiLearnManager final : private juce::Timer
{
public:
    struct Mapping
    {
        int cc = -1;
        int channel = -1;
        juce::String paramID;
    };

    enum class State
    {
        Idle = 0,
        Listening = 1,
        Captured = 2,
        Learned = 3
    };

    explicit MidiLearnManager (juce::AudioProcessorValueTreeState& tree);
    ~MidiLearnManager() override;

    /** Audio thread: never allocates, locks or waits. */
    void processMidi (const juce::MidiBuffer& midi) noexcept;

    void startLearn();
    void completeLearn (const juce::String& paramID);
    void cancel();

    bool getMappingFor (const juce::String& paramID, int& cc, int& channel) const;
    void removeMapping (const juce::String& paramID);
    void clearAllMappings();

    void saveToState();
    void restoreFromState();

    State getState() const noexcept { return state; }
    const std::vector<Mapping>& getMappings() const noexcept { return mappings; }

    /** Called on the message thread after every change of state. */
    std::function<void()> onStateChange;

    /** The timer's work, callable directly. */
    void timerCallback() override;

    /** Whether the timer runs: while a controller is being learned or any is mapped. */
    bool isPolling() const noexcept { return isTimerRunning(); }

    static constexpr int queueSize = 512;

private:
    void setState (State newState);
    void rebuildAtomicTable();
    void pollWhileNeeded();

    juce::AudioProcessorValueTreeState& parameters;
    std::vector<Mapping> mappings;
    std::array<std::atomic<juce::RangedAudioParameter*>, 16 * 128> table {};

    struct QueuedValue
    {
        juce::RangedAudioParameter* parameter = nullptr;
        float value = 0.0f;
    };
    juce::AbstractFifo fifo { queueSize };
    std::array<QueuedValue, queueSize> queue {};

    std::atomic<bool> captured { false };
    std::atomic<int> capturedCc { -1 }, capturedChannel { -1 };
    int pendingCc = -1, pendingChannel = -1;
    std::atomic<int> audioState { static_cast<int> (State::Idle) };
    State state = State::Idle;
};
