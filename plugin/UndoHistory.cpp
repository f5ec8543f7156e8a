/*
 * Undo and redo over whole-parameter snapshots. A snapshot is recorded when a change gesture
 * starts on the message thread. Undo jumps to the newest past snapshot that differs from now. Redo
 * works only while the state still equals the baseline; any other change since then drops the
 * future stack.
 */
#include "plugin/UndoHistory.h"

namespace wrtx
{

UndoHistory::UndoHistory (juce::AudioProcessor& processor, int maxSteps) : capacity (maxSteps)
{
    for (auto* parameter : processor.getParameters())
    {
        parameters.push_back (parameter);
        parameter->addListener (this);
    }
}

UndoHistory::~UndoHistory()
{
    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

Snapshot UndoHistory::capture() const
{
    Snapshot snapshot;
    for (auto* parameter : parameters)
        snapshot.values.push_back (parameter->getValue());
    snapshot.tag = tagReader ? tagReader() : juce::String();
    return snapshot;
}

void UndoHistory::apply (const Snapshot& snapshot)
{
    // Keeps the earlier flag, so a nested apply does not clear it early; while it is set, apply's
    // own gestures add no checkpoint.
    const auto wasApplying = applying;
    applying = true;

    const auto count = std::min (parameters.size(), snapshot.values.size());
    for (size_t j = 0; j < count; ++j)
    {
        auto* parameter = parameters[j];
        const auto value = snapshot.values[j];
        if (parameter->getValue() == value)
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }

    if (tagWriter)
        tagWriter (snapshot.tag);

    applying = wasApplying;
}

void UndoHistory::dropStaleFuture()
{
    // A change made without a gesture since the last record or restore would be skipped by redo,
    // so the future stack is cleared.
    if (! stacks.future.empty() && capture() != stacks.baseline)
        stacks.future.clear();
}

void UndoHistory::checkpoint()
{
    dropStaleFuture();
    auto now = capture();

    // A snapshot equal to the top is not pushed again. Past capacity, the oldest is dropped: with
    // 128 the 129th push erases the first.
    if (stacks.past.empty() || stacks.past.back() != now)
    {
        stacks.past.push_back (now);
        if (static_cast<int> (stacks.past.size()) > capacity)
            stacks.past.erase (stacks.past.begin());
    }

    stacks.baseline = std::move (now);
}

int UndoHistory::firstDifferentFromNow() const
{
    const auto now = capture();
    // Skips snapshots equal to now, such as one from a gesture that ended where it began.
    for (auto k = static_cast<int> (stacks.past.size()) - 1; k >= 0; --k)
        if (stacks.past[static_cast<size_t> (k)] != now)
            return k;
    return -1;
}

void UndoHistory::undo()
{
    dropStaleFuture();
    auto now = capture();
    const auto k = firstDifferentFromNow();
    if (k < 0)
        return;

    stacks.future.push_back (std::move (now));
    auto target = stacks.past[static_cast<size_t> (k)];
    // Drops the target and every snapshot above it.
    stacks.past.resize (static_cast<size_t> (k));
    apply (target);
    stacks.baseline = std::move (target);
}

void UndoHistory::redo()
{
    dropStaleFuture();
    if (stacks.future.empty())
        return;

    stacks.past.push_back (capture());
    auto target = std::move (stacks.future.back());
    stacks.future.pop_back();
    apply (target);
    stacks.baseline = std::move (target);
}

void UndoHistory::clear()
{
    stacks.past.clear();
    stacks.future.clear();
    stacks.baseline = {};
}

void UndoHistory::parameterGestureChanged (int, bool starting)
{
    // Records only when a gesture starts, outside apply and Suppressed, on the message thread.
    if (starting && ! applying && suppress == 0 && juce::MessageManager::existsAndIsCurrentThread())
        checkpoint();
}

} // namespace wrtx
