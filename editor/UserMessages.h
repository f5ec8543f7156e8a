#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The one-sentence messages the editor shows the user (a preset not saved, the About box): one
    button, which Return and Escape also press; modal but never waited for. The last one is kept
    for whoever wants to know what the user was told, also while the editor is off screen (when
    nothing is put up). Message thread only. */
class UserMessages
{
public:
    /** Messages go up over the editor, drawn by its look and feel. */
    explicit UserMessages (juce::Component& editor);
    ~UserMessages();

    void show (const juce::String& title, const juce::String& text);

    /** Shows the result's error under the title when it failed. */
    void sayIfFailed (const juce::Result& result, const juce::String& title);

    /** The last message shown: "title" and "text". */
    const juce::StringPairArray& last() const noexcept { return message; }

    /** Closes the message on screen, if any (it paints with the editor's look and feel). */
    void close();

private:
    juce::Component& editor;
    juce::Component::SafePointer<juce::AlertWindow> alert;
    juce::StringPairArray message;
};
