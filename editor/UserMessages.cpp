/*
 * Puts one alert window at a time over the editor and records the last title and text, even while
 * the editor is hidden. Once the window is up, it owns itself, and the SafePointer lets close
 * delete it only if it still exists.
 */
#include "editor/UserMessages.h"

UserMessages::UserMessages (juce::Component& owner) : editor (owner) {}

UserMessages::~UserMessages()
{
    close();
}

void UserMessages::close()
{
    delete alert.getComponent();
}

void UserMessages::show (const juce::String& title, const juce::String& text)
{
    message.clear();
    message.set ("title", title);
    message.set ("text", text);
    if (! editor.isShowing())
        return;

    // A new message replaces one still open; the window deletes itself when dismissed.
    close();
    auto& lookAndFeel = editor.getLookAndFeel();
    std::unique_ptr<juce::AlertWindow> window (lookAndFeel.createAlertWindow (title, text, "OK", {}, {}, juce::MessageBoxIconType::NoIcon, 1, &editor));
    window->setLookAndFeel (&lookAndFeel);
    alert = window.get();
    // The last argument makes the window delete itself when dismissed, so the unique_ptr lets it
    // go only after that is arranged.
    window->enterModalState (true, nullptr, true);
    window.release();
}

void UserMessages::sayIfFailed (const juce::Result& result, const juce::String& title)
{
    if (result.failed())
        show (title, result.getErrorMessage());
}
