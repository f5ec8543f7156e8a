#pragma once

#include "plugin/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Every control's right-click menu for MIDI learn, and the learn it starts: the control whose
    menu started a learn is the target, and a controller moved while listening is bound to it.
    Message thread only. */
class LearnMenu
{
public:
    static constexpr int learnItem = 1, forgetItem = 2, clearAllItem = 3, cancelLearnItem = 4;

    /** `changed` runs whenever the target or the learn's state changed (the knob shows it). */
    LearnMenu (WRTXProcessor& processor, std::function<void()> changed);
    ~LearnMenu();

    /** The menu of a parameter's control; empty for an unknown ID. */
    juce::PopupMenu build (const juce::String& parameterID) const;

    /** What a chosen item does for the parameter whose menu it was. */
    void choose (const juce::String& parameterID, int id);

    /** The parameter being learned ("" for none). */
    const juce::String& target() const noexcept { return learnTarget; }
    void setTarget (const juce::String& parameterID);

    /** Whether the parameter's control shows that it is waiting for a controller. */
    bool isLearning (const juce::String& parameterID) const;

    /** Ends a learn under way without binding anything (Escape, Cancel). */
    void cancel();

private:
    void learnStateChanged();

    WRTXProcessor& processor;
    std::function<void()> changed;
    juce::String learnTarget;
};
