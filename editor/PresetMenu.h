#pragma once

#include "editor/UserMessages.h"
#include "plugin/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The preset menu and what it does: the factory presets by category, the user's preset files,
    and (from the menu key) reset, save, load, the presets folder and the update check; the
    preset arrows; the Save and Load choosers. Message thread only; every chooser is asynchronous
    and its callback first checks that the menu still exists. */
class PresetMenu
{
public:
    /** Item ids: factory presets are their table index + 1, user preset files userPresetBase + k
        (up to lastUserPreset); -1 is a disabled line. */
    static constexpr int userPresetBase = 10000, lastUserPreset = 20000;
    static constexpr int resetItem = 20001, saveItem = 20002, loadItem = 20003, folderItem = 20004, updateItem = 20005;

    /** `owner` parents the choosers; `changed` runs after anything that may change what the
        header shows. */
    PresetMenu (WRTXProcessor& processor, UserMessages& messages, juce::Component& owner, std::function<void()> checkForUpdates,
                std::function<void()> changed);
    ~PresetMenu();

    /** The whole menu (`full`, from the menu key) or the presets alone (from the preset field);
        lists the user preset files anew. */
    juce::PopupMenu build (bool full);

    /** What a chosen item does; ids of the last menu built. */
    void choose (int id);

    /** The next (+1) or previous (-1) factory preset in menu order, wrapping round; from a user
        preset, the first or the last. */
    void step (int delta);

    void launchSaveChooser();
    void launchLoadChooser();

    /** Writes or loads a preset file; a failure is told to the user. */
    bool save (const juce::File& file);
    bool load (const juce::File& file);

private:
    void launchChooser (const juce::String& title, int flags, const juce::File& start, std::function<void (const juce::File&)> onChosen);

    WRTXProcessor& processor;
    UserMessages& messages;
    juce::Component& owner;
    std::function<void()> checkForUpdates, changed;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Array<juce::File> userPresets;  // the files the last menu listed, in its order

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetMenu)
    JUCE_DECLARE_NON_COPYABLE (PresetMenu)
};
