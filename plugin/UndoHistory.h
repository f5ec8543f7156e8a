#pragma once

#include "plugin/Snapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace wrtx
{

/** Undo and redo of whole-parameter snapshots. A change gesture that starts on the message thread
    records the state before it; programmatic changes checkpoint themselves and raise `suppress`. */
class UndoHistory final : private juce::AudioProcessorParameter::Listener
{
public:
    struct Stacks
    {
        std::vector<Snapshot> past;    // oldest first
        std::vector<Snapshot> future;  // the next redo last
        Snapshot baseline;             // the state last recorded or restored
    };

    UndoHistory (juce::AudioProcessor& processor, int capacity);
    ~UndoHistory() override;

    std::function<juce::String()> tagReader;
    std::function<void (const juce::String&)> tagWriter;

    Snapshot capture() const;
    void apply (const Snapshot& snapshot);
    void checkpoint();
    void dropStaleFuture();
    int firstDifferentFromNow() const;
    void undo();
    void redo();
    void clear();

    bool canUndo() const { return firstDifferentFromNow() >= 0; }
    bool canRedo() const { return ! stacks.future.empty() && capture() == stacks.baseline; }

    /** While above 0, gestures are not recorded. */
    int suppress = 0;

    Stacks stacks;
    const int capacity;

    /** Raises `suppress` for its lifetime. */
    struct Suppressed
    {
        explicit Suppressed (UndoHistory& h) : history (h) { ++history.suppress; }
        ~Suppressed() { --history.suppress; }
        Suppressed (const Suppressed&) = delete;
        Suppressed& operator= (const Suppressed&) = delete;
        UndoHistory& history;
    };

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override;

    std::vector<juce::AudioProcessorParameter*> parameters;
    bool applying = false;
};

} // namespace wrtx
