#pragma once

#include "editor/UserMessages.h"
#include "notices/Overlay.h"
#include "plugin/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The settings menu and what it does: the window sizes that fit the screen, clearing the MIDI
    mappings, the third-party notices, the About box and the version. Message thread only. */
class SettingsMenu
{
public:
    /** Item ids: window scales are scaleItemBase + percent; -1 is a disabled line. */
    static constexpr int aboutItem = 1, clearMappingsItem = 2, scaleItemBase = 100;

    /** What the menu needs of the editor's window: its scale now, whether a scale fits the
        screen it is on, and setting one. */
    struct Window
    {
        std::function<float()> scale;
        std::function<bool (float)> fits;
        std::function<void (float)> setScale;
    };

    SettingsMenu (WRTXProcessor& processor, UserMessages& messages, orvelnotices::Overlay& notices, Window window);

    juce::PopupMenu build();
    void choose (int id);

    /** The About box: the product, its version, the maker and its web site. */
    void showAbout();

private:
    WRTXProcessor& processor;
    UserMessages& messages;
    orvelnotices::Overlay& notices;
    Window window;
};
