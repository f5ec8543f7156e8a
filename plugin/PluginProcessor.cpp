/*
 * The plug-in's audio processor. Each block it reads every parameter's raw value, or a value a
 * host just handed over, into one GhostSettings for the engine. Latency is reported to the host
 * only from the message thread: the "live" listener, processBlock and the 20 ms timer otherwise
 * just raise latencyReportDue. Factory programs, user presets and reset record one undo checkpoint
 * first, then apply under Suppressed. The saved state is the parameter tree plus a program
 * attribute and a COMPARE child, and both are stripped again before restoring.
 */
#include "plugin/PluginProcessor.h"

#include "plugin/Parameters.h"
#include "product/Product.h"
#include "presets/XmlGuard.h"
#include "presets/Presets.h"

#include <algorithm>
#include <cmath>

namespace
{
    // AAX refuses delay compensation beyond this many samples.
    constexpr int aaxLatencyCap = 16383;

    // The longest hall (Lingering at full SPACE) plus a margin, in seconds after the latency.
    constexpr double hallTailSeconds = 12.8 + 0.1;
    // Most snapshots the undo past stack keeps; copyAToB trims the other slot's past stack to the
    // same count.
    constexpr int undoCapacity = 128;

    // Root attribute holding the factory program number; it is removed before replaceState so it
    // never stays in the live tree.
    const juce::Identifier programAttribute ("program");
    // COMPARE holds "active" ("A" or "B") and, once the other slot has contents, an OTHER child
    // with one P child per parameter that has an ID: "id" and the normalised value "v".
    const juce::Identifier compareTag ("COMPARE");
    const juce::Identifier otherTag ("OTHER");
    const juce::Identifier valueTag ("P");
    // A child of this name is dropped from user presets, so preset files carry no MIDI mappings.
    const juce::Identifier mappingsTag ("MIDI_MAPPINGS");

    // A number outside the preset list, such as -1 or one past the end from a corrupt state,
    // becomes 0, so it can never index past the list.
    int validProgramOrZero (int program) noexcept
    {
        return program >= 0 && program < static_cast<int> (WRTXPresets::all().size()) ? program : 0;
    }

    // Relaxed loads are enough because each value is read on its own, with no ordering against the
    // others.
    float load (const std::atomic<float>* value) noexcept { return value->load (std::memory_order_relaxed); }

    // Table row of "live", worked out at compile time, so the latency check reads one value
    // instead of building a whole settings record.
    constexpr auto liveIndex = static_cast<size_t> (wrtx::parameters::indexOf (WRTXParameterIds::live));

    // Looks up each row's raw atomic once, so the audio thread never searches by ID; raw[i] is
    // table row i. The jassert catches a table ID missing from the layout.
    std::array<std::atomic<float>*, wrtx::parameters::count> rawValuesOf (juce::AudioProcessorValueTreeState& tree)
    {
        std::array<std::atomic<float>*, wrtx::parameters::count> values {};
        for (size_t i = 0; i < values.size(); ++i)
        {
            values[i] = tree.getRawParameterValue (wrtx::parameters::table[i].id);
            jassert (values[i] != nullptr);
        }
        return values;
    }
} // namespace

// Members are built in declaration order, so undoHistory and raw come after the tree has added its
// parameters to the processor; both read those parameters.
WRTXProcessor::WRTXProcessor (EditorFactory factory)
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      editorFactory (factory),
      parameters (*this, nullptr, WRTXProduct::tag, WRTXParams::createLayout()),
      undoHistory (*this, undoCapacity),
      midiLearn (parameters),
      raw (rawValuesOf (parameters))
{
    // Snapshots carry the preset tag, so undo also restores which preset or program is shown.
    undoHistory.tagReader = [this] { return presetTag(); };
    undoHistory.tagWriter = [this] (const juce::String& tag) { applyPresetTag (tag); };

    // The cap depends only on the wrapper. This first report uses the default 48000 rate until
    // prepareToPlay.
    latencyCap = latencyCapFor (wrapperType);
    reportLatency();
    // Only "live" changes the latency, so only that one parameter is listened to.
    parameters.addParameterListener (WRTXParameterIds::live, this);
    // Each tick moves handed-over host values onto their parameters and sends any latency report
    // that is due.
    startTimer (latencyPollMilliseconds);
}

WRTXProcessor::~WRTXProcessor()
{
    // The timer is stopped first, so no tick runs while the members it uses are being destroyed.
    stopTimer();
    parameters.removeParameterListener (WRTXParameterIds::live, this);
}

const juce::String WRTXProcessor::getName() const
{
    return WRTXProduct::name;
}

juce::AudioProcessorEditor* WRTXProcessor::createEditor()
{
    // Without a factory the host's generic editor is shown.
    if (editorFactory != nullptr)
        return editorFactory (*this);
    return new juce::GenericAudioProcessorEditor (*this);
}

int WRTXProcessor::latencyFor (double rate, int cap, bool live) noexcept
{
    // Live mode has no latency, whatever the rate or cap.
    return live ? 0 : GhostEngine::latencyFor (rate, cap);
}

int WRTXProcessor::latencyCapFor (WrapperType wrapper) noexcept
{
    // Only AAX gets a cap; every other wrapper gets 0.
    return wrapper == wrapperType_AAX ? aaxLatencyCap : 0;
}

// Uses the non-live latency so the tail covers the longer case. For example, 96000 samples at
// 48000 Hz gives 2 + 12.9 = 14.9 s.
double WRTXProcessor::getTailLengthSeconds() const
{
    const auto rate = sampleRate.load();
    return latencyFor (rate, latencyCap.load(), false) / rate + hallTailSeconds;
}

bool WRTXProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto output = layout.getMainOutputChannelSet();

    // Mono or stereo only, with the input matching the output, so mono-in and stereo-out is
    // refused.
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layout.getMainInputChannelSet() == output;
}

void WRTXProcessor::prepareToPlay (double rate, int maximumBlockSize)
{
    // A rate of 0 or less is stored as 48000, so getTailLengthSeconds never divides by zero.
    sampleRate = rate > 0.0 ? rate : 48000.0;

    const auto outputs = getTotalNumOutputChannels();
    engine.setOffline (isNonRealtime());
    // Mono gets 1 channel and stereo gets 2; a count below 2 is passed as 1.
    engine.prepare (rate, maximumBlockSize, outputs < 2 ? 1 : outputs, readSettings(), latencyCap.load());
    reportLatency();
}

void WRTXProcessor::releaseResources()
{
    engine.reset();
}

void WRTXProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    midiLearn.processMidi (midi);

    // Clears any output channel that has no input; with matching layouts the loop does not run.
    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    // Automation can switch "live" without the listener running first; the host must hear of it,
    // from the message thread.
    if (latencyNow() != reportedLatency.load())
        latencyReportDue = true;

    // Bouncing offline, a changed swell is made within the block instead of in the background.
    engine.setOffline (isNonRealtime());

    // Settings are read every block, so a host value handed over on this thread already sounds in
    // this block.
    engine.process (buffer, readSettings());
}

juce::AudioProcessorParameter* WRTXProcessor::getBypassParameter() const
{
    // Exposes the bypass parameter, so the host's bypass switch drives it.
    return parameters.getParameter (WRTXParameterIds::bypass);
}

bool WRTXProcessor::liveRequested() const noexcept
{
    // Reads a handed-over value for the live row if there is one, else the raw value; above 0.5
    // counts as on.
    return hostValues.valueOr (static_cast<int> (liveIndex), load (raw[liveIndex])) > 0.5f;
}

GhostSettings WRTXProcessor::readSettings() const noexcept
{
    GhostSettings settings;
    for (size_t i = 0; i < raw.size(); ++i)
        wrtx::parameters::write (wrtx::parameters::table[i], hostValues.valueOr (static_cast<int> (i), load (raw[i])), settings);
    return settings;
}

int WRTXProcessor::latencyNow() const noexcept
{
    // Uses the same rule as getTailLengthSeconds, but honours the live setting of this moment.
    return latencyFor (sampleRate.load(), latencyCap.load(), liveRequested());
}

void WRTXProcessor::reportLatency()
{
    // The flag is cleared before latencyNow is read, so a change that arrives during the report
    // raises it again and is not lost.
    latencyReportDue = false;
    const auto latency = latencyNow();
    // Stored so processBlock can compare against it without asking the host-facing state.
    reportedLatency = latency;

    // Calls setLatencySamples only when the value changed, so the host hears of no unchanged
    // latency.
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void WRTXProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID != WRTXParameterIds::live)
        return;

    // Off the message thread this only flags the change; the timer reports it within
    // latencyPollMilliseconds.
    if (juce::MessageManager::existsAndIsCurrentThread())
        reportLatency();
    else
        latencyReportDue = true;
}

void WRTXProcessor::timerCallback()
{
    // Values are handed over before the report, so a pending live value is on its parameter when
    // the latency is told.
    takeHostValues();
    if (latencyReportDue.load())
        reportLatency();
}

void WRTXProcessor::takeHostValues()
{
    // As a host's automation does: no gesture, so no undo step of its own.
    hostValues.take ([this] (int row, float plain)
    {
        // The row is the table row the value was offered for.
        auto* parameter = parameters.getParameter (wrtx::parameters::table[static_cast<size_t> (row)].id);
        const auto value = parameter->convertTo0to1 (plain);
        // Only a value that really differs is set, which avoids redundant host notifications. No
        // gesture is started, so UndoHistory records nothing.
        if (std::abs (value - parameter->getValue()) > 1.0e-7f)
            parameter->setValueNotifyingHost (value);
    });
}

//==============================================================================
int WRTXProcessor::getNumPrograms()
{
    return static_cast<int> (WRTXPresets::all().size());
}

const juce::String WRTXProcessor::getProgramName (int program)
{
    if (program < 0 || program >= getNumPrograms())
        return {};
    return WRTXPresets::all()[static_cast<size_t> (program)].name;
}

void WRTXProcessor::setCurrentProgram (int program)
{
    // An out-of-range program is ignored.
    if (program < 0 || program >= getNumPrograms())
        return;

    // Pending host values are applied first, so they cannot overwrite the preset on a later tick.
    takeHostValues();
    // A host may switch programs off the message thread; the undo stacks are only changed on it.
    if (juce::MessageManager::existsAndIsCurrentThread())
        undoHistory.checkpoint();

    const wrtx::UndoHistory::Suppressed quiet (undoHistory);
    currentProgram = program;
    // A factory program clears the user preset name, so presetTag turns to "program:N".
    setPresetName ({});
    WRTXPresets::apply (WRTXPresets::all()[static_cast<size_t> (program)], parameters);
    surfaceChanges.sendChangeMessage();
}

void WRTXProcessor::resetToDefaults()
{
    // Always records a checkpoint, so the reset is one undoable step.
    undoHistory.checkpoint();
    const wrtx::UndoHistory::Suppressed quiet (undoHistory);
    currentProgram = 0;
    setPresetName ({});
    WRTXPresets::apply (WRTXPresets::all().front(), parameters);
    surfaceChanges.sendChangeMessage();
}

juce::String WRTXProcessor::presetTag() const
{
    const auto name = getUserPresetName();
    // For example, preset "Dark" gives "user:Dark"; no user preset with program 3 gives
    // "program:3".
    return name.isNotEmpty() ? "user:" + name : "program:" + juce::String (currentProgram.load());
}

void WRTXProcessor::applyPresetTag (const juce::String& tag)
{
    if (tag.startsWith ("user:"))
    {
        // Only the name changes; the parameter values come from the snapshot being applied.
        setPresetName (tag.fromFirstOccurrenceOf ("user:", false, false));
    }
    else if (tag.startsWith ("program:"))
    {
        setPresetName ({});
        const auto number = tag.fromFirstOccurrenceOf ("program:", false, false);
        // An empty or non-digit number, such as "program:-1", gives 0, and so does a number past
        // the list. A tag with neither prefix changes nothing but is still broadcast.
        currentProgram = number.containsOnly ("0123456789") && number.isNotEmpty() ? validProgramOrZero (number.getIntValue()) : 0;
    }
    surfaceChanges.sendChangeMessage();
}

//==============================================================================
juce::ValueTree WRTXProcessor::compareState() const
{
    // The slot and snapshot are written under this lock on the editor's thread, while a host may
    // save from another thread.
    const std::lock_guard lock (compareLock);
    juce::ValueTree compare (compareTag);
    compare.setProperty ("active", currentSlot == Slot::B ? "B" : "A", nullptr);

    if (! otherSlot.isEmpty())
    {
        juce::ValueTree other (otherTag);
        other.setProperty ("preset", otherSlot.tag, nullptr);
        const auto& all = getParameters();
        // Values follow getParameters order, which is the order UndoHistory captures in; a shorter
        // snapshot writes only what it has.
        const auto count = std::min (static_cast<size_t> (all.size()), otherSlot.values.size());
        for (size_t i = 0; i < count; ++i)
        {
            auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (all[static_cast<int> (i)]);
            if (withId == nullptr)
                continue;
            juce::ValueTree value (valueTag);
            value.setProperty ("id", withId->paramID, nullptr);
            value.setProperty ("v", static_cast<double> (otherSlot.values[i]), nullptr);
            other.appendChild (value, nullptr);
        }
        compare.appendChild (other, nullptr);
    }
    return compare;
}

void WRTXProcessor::readCompareState (const juce::ValueTree& compare)
{
    wrtx::Snapshot snapshot;
    const auto other = compare.getChildWithName (otherTag);
    if (other.isValid())
    {
        snapshot.tag = other.getProperty ("preset").toString();
        // Builds one value per current parameter: the stored "v" clamped to 0..1 when its ID is
        // present, else the current value, so the snapshot always matches the parameter count.
        // Without an OTHER child the slot stays empty.
        for (auto* parameter : getParameters())
        {
            auto value = parameter->getValue();
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            {
                const auto stored = other.getChildWithProperty ("id", withId->paramID);
                if (stored.isValid() && stored.hasProperty ("v"))
                    value = std::clamp (static_cast<float> (stored.getProperty ("v")), 0.0f, 1.0f);
            }
            snapshot.values.push_back (value);
        }
    }

    // The snapshot is built before the lock is taken, so the lock is held only for the swap.
    const std::lock_guard lock (compareLock);
    otherSlot = std::move (snapshot);
    // Anything other than "B" selects A.
    currentSlot = compare.getProperty ("active").toString() == "B" ? Slot::B : Slot::A;
}

void WRTXProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // Pending host values are applied first, so the saved state includes them.
    takeHostValues();
    auto state = parameters.copyState();
    state.setProperty (programAttribute, currentProgram.load(), nullptr);
    // Appended to a copy, never to the live tree.
    state.appendChild (compareState(), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void WRTXProcessor::notifyHostOfRestoredValues()
{
    for (auto* base : getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);
        if (parameter == nullptr)
            continue;
        // After replaceState the raw values have changed without the host being told; this tells
        // it of each one that differs by more than 1e-6.
        const auto* rawValue = parameters.getRawParameterValue (parameter->paramID);
        if (rawValue == nullptr)
            continue;
        const auto target = parameter->convertTo0to1 (rawValue->load());
        if (std::abs (target - parameter->getValue()) > 1.0e-6f)
            parameter->setValueNotifyingHost (target);
    }
}

void WRTXProcessor::setStateInformation (const void* data, int size)
{
    // A host's saved state is untrusted: anything that is not our own, intact XML changes nothing.
    const auto xml = XmlGuard::readStateBlob (data, size);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    // A value a host handed over just before is older than the state that replaces it.
    takeHostValues();

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    // A missing or unreadable program attribute gives 0.
    const auto program = XmlGuard::readInt (tree.getProperty (programAttribute, 0), 0);
    // Both are removed before replaceState; otherwise the next save would append a second COMPARE
    // child to the copied tree.
    tree.removeProperty (programAttribute, nullptr);
    const auto compare = tree.getChildWithName (compareTag);
    if (compare.isValid())
        tree.removeChild (compare, nullptr);

    parameters.replaceState (tree);
    currentProgram = validProgramOrZero (program);
    // Runs after replaceState, so the values it compares are the restored ones.
    notifyHostOfRestoredValues();
    midiLearn.restoreFromState();
    readCompareState (compare);

    // Old steps and the other slot's stacks belong to the replaced session, so both are dropped.
    undoHistory.clear();
    otherStacks = {};
    // The restored live setting may change the latency.
    reportLatency();
    surfaceChanges.sendChangeMessage();
}

std::unique_ptr<juce::XmlElement> WRTXProcessor::userPresetXml()
{
    auto state = parameters.copyState();
    state.setProperty (programAttribute, currentProgram.load(), nullptr);
    // Like the saved state, but without COMPARE and without MIDI mappings.
    if (auto mappings = state.getChildWithName (mappingsTag); mappings.isValid())
        state.removeChild (mappings, nullptr);
    return state.createXml();
}

bool WRTXProcessor::loadUserPresetState (const juce::XmlElement& xml, const juce::String& name)
{
    if (! xml.hasTagName (parameters.state.getType()))
        return false;

    const auto tree = juce::ValueTree::fromXml (xml);
    // One checkpoint before the loop; Suppressed keeps each parameter's gesture from adding a
    // step, so the whole load is one undo step.
    undoHistory.checkpoint();
    {
        const wrtx::UndoHistory::Suppressed quiet (undoHistory);
        for (auto* base : getParameters())
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);
            // Bypass and live are never taken from a preset, so loading one neither bypasses the
            // effect nor changes the latency.
            if (parameter == nullptr || parameter->paramID == WRTXParameterIds::bypass || parameter->paramID == WRTXParameterIds::live)
                continue;

            // A parameter missing from the file goes to its default; the stored "value" is plain,
            // hence convertTo0to1.
            auto target = parameter->getDefaultValue();
            const auto stored = tree.getChildWithProperty ("id", parameter->paramID);
            if (stored.isValid() && stored.hasProperty ("value"))
                target = parameter->convertTo0to1 (static_cast<float> (stored.getProperty ("value")));

            if (std::abs (parameter->getValue() - target) > 1.0e-7f)
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (target);
                parameter->endChangeGesture();
            }
        }
    }

    currentProgram = validProgramOrZero (XmlGuard::readInt (tree.getProperty (programAttribute, 0), 0));
    setPresetName (name);
    surfaceChanges.sendChangeMessage();
    return true;
}

void WRTXProcessor::setUserPresetName (const juce::String& name)
{
    setPresetName (name);
    surfaceChanges.sendChangeMessage();
}

juce::String WRTXProcessor::getUserPresetName() const
{
    // Locked because a host may change programs on its own thread while the editor reads the name.
    const std::lock_guard lock (presetNameLock);
    return userPresetName;
}

void WRTXProcessor::setPresetName (const juce::String& name)
{
    const std::lock_guard lock (presetNameLock);
    userPresetName = name;
}

void WRTXProcessor::undo()
{
    undoHistory.undo();
}

void WRTXProcessor::redo()
{
    undoHistory.redo();
}

wrtx::MeterPeaks WRTXProcessor::takeMeters() noexcept
{
    // Each peak is read and reset to 0 in one exchange, so the next call reports only peaks since.
    return { engine.inputPeak[0].exchange (0.0f), engine.inputPeak[1].exchange (0.0f),
             engine.outputPeak[0].exchange (0.0f), engine.outputPeak[1].exchange (0.0f),
             engine.swellPeak.exchange (0.0f) };
}

//==============================================================================
WRTXProcessor::Slot WRTXProcessor::getCurrentSlot() const
{
    const std::lock_guard lock (compareLock);
    return currentSlot;
}

void WRTXProcessor::selectCompareSlot (Slot slot)
{
    wrtx::Snapshot target;
    {
        const std::lock_guard lock (compareLock);
        // Selecting the current slot does nothing.
        if (slot == currentSlot)
            return;
        auto now = undoHistory.capture();
        // On the first switch the other slot is empty, so the new slot starts as a copy of the
        // current state.
        target = otherSlot.isEmpty() ? now : otherSlot;
        otherSlot = std::move (now);
        currentSlot = slot;
    }

    // Each slot keeps its own undo history; the stacks swap with the slot.
    std::swap (undoHistory.stacks, otherStacks);
    const wrtx::UndoHistory::Suppressed quiet (undoHistory);
    undoHistory.apply (target);
    surfaceChanges.sendChangeMessage();
}

void WRTXProcessor::copyAToB()
{
    const auto now = undoHistory.capture();

    // In B, A is the stored slot, and it is applied to the live state as one undo step, only when
    // it differs.
    if (getCurrentSlot() == Slot::B)
    {
        wrtx::Snapshot slotA;
        {
            const std::lock_guard lock (compareLock);
            slotA = otherSlot;
        }
        if (! slotA.isEmpty() && slotA != now)
        {
            undoHistory.checkpoint();
            const wrtx::UndoHistory::Suppressed quiet (undoHistory);
            undoHistory.apply (slotA);
        }
        return;
    }

    wrtx::Snapshot oldB;
    {
        const std::lock_guard lock (compareLock);
        oldB = std::move (otherSlot);
        otherSlot = now;
    }
    if (! oldB.isEmpty() && oldB != now)
    {
        // In A, the current state becomes B. The old B goes onto B's past stack, so undo in B gets
        // it back.
        otherStacks.past.push_back (std::move (oldB));
        if (static_cast<int> (otherStacks.past.size()) > undoHistory.capacity)
            otherStacks.past.erase (otherStacks.past.begin());
    }
    // B's redo would no longer fit, and its baseline is the copied state.
    otherStacks.future.clear();
    otherStacks.baseline = now;
}
