/*
 * Maps MIDI controller messages to plugin parameters and learns new mappings. processMidi touches
 * only atomics and a lock-free FIFO. It looks each channel and controller up in a 16 x 128 table
 * of atomic parameter pointers and queues normalised values, but while listening it only records
 * the first controller it sees. timerCallback, on the message thread, drains the queue into the
 * parameters and turns a recorded controller into a pending one. Learning goes from Idle through
 * Listening (startLearn) and Captured (the timer) to Learned (completeLearn). The mapping list is
 * copied into the MIDI_MAPPINGS child of the parameter state and read back from it.
 */
#include "midi/MidiLearnManager.h"

#include "presets/XmlGuard.h"

namespace
{
    const juce::Identifier mappingsTag ("MIDI_MAPPINGS");
    const juce::Identifier mapTag ("MAP");
    const juce::Identifier ccProperty ("cc");
    const juce::Identifier channelProperty ("ch");
    const juce::Identifier paramProperty ("param");

    // Channels 1..16 and controllers 0..127 give slots 0..2047, so channel 2, cc 7 is 128 + 7 =
    // 135. Callers check the ranges first.
    size_t slotFor (int channel, int cc) noexcept { return static_cast<size_t> ((channel - 1) * 128 + cc); }
} // namespace

MidiLearnManager::MidiLearnManager (juce::AudioProcessorValueTreeState& tree) : parameters (tree)
{
    // Every slot starts out unmapped.
    for (auto& entry : table)
        entry.store (nullptr);
}

MidiLearnManager::~MidiLearnManager()
{
    // Stops polling here, while the members the callback reads still exist.
    stopTimer();
}

void MidiLearnManager::processMidi (const juce::MidiBuffer& midi) noexcept
{
    if (midi.isEmpty())
        return;

    // Reads the atomic copy of the state; the plain state member is only used by the
    // message-thread methods.
    if (audioState.load (std::memory_order_relaxed) == static_cast<int> (State::Listening))
    {
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            // Only the first controller since the flag was last cleared is kept, and later ones
            // are ignored until the timer takes it.
            if (message.isController() && ! captured.load (std::memory_order_acquire))
            {
                capturedCc.store (message.getControllerNumber(), std::memory_order_relaxed);
                capturedChannel.store (message.getChannel(), std::memory_order_relaxed);
                captured.store (true, std::memory_order_release);  // last: the values are ready
            }
        }
        // While listening, mapped controllers are not forwarded to their parameters.
        return;
    }

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (! message.isController())
            continue;

        const auto channel = message.getChannel();
        const auto cc = message.getControllerNumber();
        // Messages outside the table's range are skipped rather than used as indexes.
        if (channel < 1 || channel > 16 || cc < 0 || cc > 127)
            continue;

        // Acquire pairs with the release stores in rebuildAtomicTable.
        auto* parameter = table[slotFor (channel, cc)].load (std::memory_order_acquire);
        if (parameter == nullptr || fifo.getFreeSpace() < 1)
            continue;  // unmapped, or the queue is full: the value is dropped

        const auto scope = fifo.write (1);
        // A one-item write lands in exactly one of the two blocks, so whichever block has a size
        // is used.
        auto& slot = queue[static_cast<size_t> (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        slot.parameter = parameter;
        // 0..127 becomes 0..1, so a value of 64 gives about 0.504.
        slot.value = static_cast<float> (message.getControllerValue()) / 127.0f;
    }
}

void MidiLearnManager::timerCallback()
{
    // Takes everything queued at this moment; items written during the read wait for the next
    // tick.
    const auto ready = fifo.getNumReady();
    if (ready > 0)
    {
        const auto scope = fifo.read (ready);
        auto applyRange = [this] (int start, int count)
        {
            for (int i = start; i < start + count; ++i)
            {
                const auto& slot = queue[static_cast<size_t> (i)];
                // Values are applied in the order they arrived, and the host is notified from the
                // timer rather than from processMidi.
                slot.parameter->setValueNotifyingHost (slot.value);
            }
        };
        applyRange (scope.startIndex1, scope.blockSize1);
        applyRange (scope.startIndex2, scope.blockSize2);
    }

    // The pair is copied out before the flag is cleared; clearing it lets processMidi record again
    // during a later learn.
    if (state == State::Listening && captured.load (std::memory_order_acquire))
    {
        pendingCc = capturedCc.load (std::memory_order_relaxed);
        pendingChannel = capturedChannel.load (std::memory_order_relaxed);
        captured.store (false, std::memory_order_release);
        setState (State::Captured);
    }
}

void MidiLearnManager::setState (State newState)
{
    state = newState;
    audioState.store (static_cast<int> (newState), std::memory_order_relaxed);
    // Polling is adjusted before listeners hear of the change, so by then the timer already
    // matches the new state.
    pollWhileNeeded();
    if (onStateChange)
        onStateChange();
}

void MidiLearnManager::pollWhileNeeded()
{
    // Only a mapping or a learn under way gives the timer anything to do: an instance nobody
    // taught a controller does not wake sixty times a second.
    const auto needed = state == State::Listening || ! mappings.empty();
    if (needed && ! isTimerRunning())
    {
        fifo.read (fifo.getNumReady());  // let go unread: no mapping stood while they came
        // 1000 / 60 is 16 ms in integer maths, about 60 ticks a second.
        startTimer (1000 / 60);
    }
    else if (! needed && isTimerRunning())
    {
        timerCallback();  // values that came in while their mapping stood still arrive
        stopTimer();
    }
}

void MidiLearnManager::startLearn()
{
    // Clears any stale capture and the pending pair, so completeLearn accepts only a controller
    // heard after this call.
    captured.store (false);
    pendingCc = pendingChannel = -1;
    setState (State::Listening);
}

void MidiLearnManager::completeLearn (const juce::String& paramID)
{
    // Does nothing unless a controller was captured and a parameter ID was given.
    if (state != State::Captured || pendingCc < 0 || paramID.isEmpty())
        return;

    // Drops any mapping that uses this controller and channel, and any that drives this parameter,
    // so each pair and each parameter ends up with one mapping.
    std::erase_if (mappings, [&] (const Mapping& m)
                   { return (m.cc == pendingCc && m.channel == pendingChannel) || m.paramID == paramID; });
    mappings.push_back ({ pendingCc, pendingChannel, paramID });
    // The table is rebuilt before the state change, so the new mapping is live by the time
    // listeners hear of it, and it is saved with the parameter state.
    rebuildAtomicTable();
    saveToState();
    setState (State::Learned);
}

void MidiLearnManager::cancel()
{
    captured.store (false);
    setState (State::Idle);
}

bool MidiLearnManager::getMappingFor (const juce::String& paramID, int& cc, int& channel) const
{
    // The first match wins.
    for (const auto& m : mappings)
    {
        if (m.paramID == paramID)
        {
            cc = m.cc;
            channel = m.channel;
            return true;
        }
    }
    return false;
}

void MidiLearnManager::removeMapping (const juce::String& paramID)
{
    // Rebuilds and saves only when something was actually removed.
    if (std::erase_if (mappings, [&] (const Mapping& m) { return m.paramID == paramID; }) > 0)
    {
        rebuildAtomicTable();
        saveToState();
    }
}

void MidiLearnManager::clearAllMappings()
{
    mappings.clear();
    rebuildAtomicTable();
    saveToState();
}

void MidiLearnManager::rebuildAtomicTable()
{
    // Cleared first, so removed mappings stop at once. A mapping with an unknown parameter ID or
    // out-of-range numbers stays in the list but gets no slot.
    for (auto& entry : table)
        entry.store (nullptr, std::memory_order_release);

    for (const auto& m : mappings)
    {
        if (m.channel < 1 || m.channel > 16 || m.cc < 0 || m.cc > 127)
            continue;
        if (auto* parameter = parameters.getParameter (m.paramID))
            table[slotFor (m.channel, m.cc)].store (parameter, std::memory_order_release);
    }
    // Starts or stops the timer to match whether any mapping is left.
    pollWhileNeeded();
}

void MidiLearnManager::saveToState()
{
    // Copies of a ValueTree share their data, so this edits parameters.state itself.
    auto tree = parameters.state;
    // The whole child is replaced, so mappings that were deleted do not linger in the saved state.
    if (auto old = tree.getChildWithName (mappingsTag); old.isValid())
        tree.removeChild (old, nullptr);

    juce::ValueTree stored (mappingsTag);
    for (const auto& m : mappings)
    {
        juce::ValueTree map (mapTag);
        map.setProperty (ccProperty, m.cc, nullptr);
        map.setProperty (channelProperty, m.channel, nullptr);
        map.setProperty (paramProperty, m.paramID, nullptr);
        stored.appendChild (map, nullptr);
    }
    tree.appendChild (stored, nullptr);
}

void MidiLearnManager::restoreFromState()
{
    mappings.clear();
    if (const auto stored = parameters.state.getChildWithName (mappingsTag); stored.isValid())
    {
        for (const auto& child : stored)
            mappings.push_back ({ XmlGuard::readInt (child.getProperty (ccProperty, -1), -1),
                                  XmlGuard::readInt (child.getProperty (channelProperty, -1), -1),
                                  child.getProperty (paramProperty, juce::String()).toString() });
    }
    // Also starts or stops polling to match the restored list.
    rebuildAtomicTable();
}
