/*
 * Builds each control's MIDI-learn popup menu and carries out the chosen item on the processor's
 * MIDI learn manager, keeping the id of the parameter a learn is under way for. Choosing learn
 * stores that target and starts listening. When the manager reports Captured, learnStateChanged
 * completes the learn onto the target, and Learned or Idle clears it. Every change of target or
 * state calls the changed callback. The manager's onStateChange is taken in the constructor and
 * released in the destructor, which also cancels any learn still running.
 */
#include "editor/LearnMenu.h"

namespace
{
    constexpr int largestParameterName = 32;
} // namespace

LearnMenu::LearnMenu (WRTXProcessor& p, std::function<void()> onChange) : processor (p), changed (std::move (onChange))
{
    // A controller moved while listening is bound at once, and the learn highlight follows the
    // learn's state without waiting for the editor's next poll.
    processor.getMidiLearn().onStateChange = [this] { learnStateChanged(); };
}

LearnMenu::~LearnMenu()
{
    auto& learn = processor.getMidiLearn();
    learn.onStateChange = nullptr;
    if (learn.getState() != MidiLearnManager::State::Idle)
        learn.cancel();
}

juce::PopupMenu LearnMenu::build (const juce::String& parameterID) const
{
    juce::PopupMenu menu;
    auto* parameter = processor.getParameterTree().getParameter (parameterID);
    if (parameter == nullptr)
        return menu;

    // The parameter's name is cut to at most 32 characters for the section header.
    menu.addSectionHeader (parameter->getName (largestParameterName));
    // The parameter currently being learned gets a Cancel item in place of the learn item.
    if (parameterID == learnTarget)
        menu.addItem (cancelLearnItem, "Cancel MIDI Learn");
    else
        menu.addItem (learnItem, "MIDI Learn");

    int cc = 0, channel = 0;
    // cc and channel are filled only when a mapping exists. Otherwise a disabled item tells the
    // user nothing is mapped.
    if (processor.getMidiLearn().getMappingFor (parameterID, cc, channel))
        menu.addItem (forgetItem, "Forget CC " + juce::String (cc) + " (channel " + juce::String (channel) + ")");
    else
        menu.addItem (forgetItem, "No MIDI controller mapped", false);
    menu.addSeparator();
    menu.addItem (clearAllItem, "Clear all MIDI mappings");
    return menu;
}

void LearnMenu::choose (const juce::String& parameterID, int id)
{
    auto& learn = processor.getMidiLearn();
    // An empty id is ignored for learn and forget, while clear-all and cancel do not need an id.
    if (id == learnItem && parameterID.isNotEmpty())
    {
        setTarget (parameterID);
        learn.startLearn();
    }
    else if (id == forgetItem && parameterID.isNotEmpty())
        learn.removeMapping (parameterID);
    else if (id == clearAllItem)
        learn.clearAllMappings();
    else if (id == cancelLearnItem)
        cancel();
}

void LearnMenu::setTarget (const juce::String& parameterID)
{
    learnTarget = parameterID;
    changed();
}

bool LearnMenu::isLearning (const juce::String& parameterID) const
{
    // The highlight shows while Listening or Captured with this target. Once the state is Learned,
    // it stops even if the target has not been cleared yet.
    return learnTarget == parameterID && processor.getMidiLearn().getState() != MidiLearnManager::State::Learned;
}

void LearnMenu::learnStateChanged()
{
    auto& learn = processor.getMidiLearn();
    switch (learn.getState())
    {
        case MidiLearnManager::State::Learned:
        case MidiLearnManager::State::Idle:
            learnTarget.clear();
            break;
        case MidiLearnManager::State::Captured:
            // A capture with no target is cancelled rather than left waiting in the manager.
            if (learnTarget.isNotEmpty())
                learn.completeLearn (learnTarget);  // reports Learned through this handler again
            else
                learn.cancel();
            break;
        case MidiLearnManager::State::Listening:
            break;
    }
    changed();
}

void LearnMenu::cancel()
{
    learnTarget.clear();
    if (processor.getMidiLearn().getState() != MidiLearnManager::State::Idle)
        processor.getMidiLearn().cancel();
    changed();
}
