#pragma once

#include "editor/EditorContent.h"
#include "editor/EditorControls.h"
#include "editor/EditorLayout.h"
#include "editor/LearnMenu.h"
#include "editor/LookAndFeel.h"
#include "editor/PollTick.h"
#include "editor/PresetMenu.h"
#include "editor/SettingsMenu.h"
#include "editor/UserMessages.h"
#include "kit/Fonts.h"
#include "kit/KitFonts.h"
#include "kit/SceneArt.h"
#include "notices/Overlay.h"
#include "plugin/PluginProcessor.h"
#include "product/Product.h"
#include "update/UpdateChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

/** The plug-in's editor: one design of 960 x 600 shown at any size by scaling it as a whole. The
    shell lays the controls out once in design units (EditorLayout), keeps them in step with the
    processor by a poll whose rate follows the sound (30 Hz, 15 Hz when large on screen, 4 Hz when
    quiet, stopped while hidden), answers the keys and shortcuts, and remembers the window's scale
    for the next time; the preset, settings and learn menus are parts of their own. Message
    thread only: every menu, chooser and dialog is asynchronous, and its callback first checks that
    the editor (or its part) still exists. */
class SparkEditor : public juce::AudioProcessorEditor,
                    private juce::Timer,
                    private juce::AudioProcessorParameter::Listener,
                    private juce::ChangeListener
{
    // First, so that the parts and controls below can be given them.
    WRTXProcessor& processor;
    spark::Fonts fonts;
    sparkkit::KitFonts kitFonts;
    SceneArt scene;

public:
    static constexpr int designWidth = editorlayout::designWidth;
    static constexpr int designHeight = editorlayout::designHeight;
    static constexpr sparkkit::Finish finish = sparkkit::Finish::Pearl;
    /** The window-size file is named for the product. */
    static constexpr const char* settingsName = WRTXProduct::tag;

    explicit SparkEditor (WRTXProcessor& processor);
    ~SparkEditor() override;

    /** The factory the plug-in hands its processor. */
    static juce::AudioProcessorEditor* create (WRTXProcessor& processor) { return new SparkEditor (processor); }

    /** Everything the editor shows, in design units. */
    using Content = EditorContent;

    void resized() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    /** Sets the window to the scale (held to 0.75..2). */
    void setScale (float scale);

    /** Whether the scale fits the screen the editor is on. */
    bool sizeFits (float scale) const;

    /** Whether the editor at that scale, with a window's title bar, fits a display's user area
        (the area without menu bar and dock). */
    static bool fitsUserArea (float scale, juce::Rectangle<int> userArea);

    /** One poll at a time of the millisecond counter: what the timer does, at a time of the
        caller's choosing (a benchmark's simulated 30 Hz, say). */
    void pollAt (double nowMs);
    const PollTick& poll() const noexcept { return ticks; }

    //==========================================================================
    // The parts, and the controls by the names a user reads on them: what the tests, the snapshot
    // tool and the benchmarks drive and look at, as a user would press and see them.

    PresetMenu& presetMenu() noexcept { return presets; }
    SettingsMenu& settingsMenu() noexcept { return settings; }
    LearnMenu& learnMenu() noexcept { return learn; }
    const UserMessages& messages() const noexcept { return userMessages; }
    orvelworks::update::UpdateChecker& updateChecker() noexcept { return updates; }
    orvelnotices::Overlay& noticesOverlay() noexcept { return notices; }

    /** The control of that name (a knob's "Haunt", a key's "A>B", "Type GHOST", "Live",
        "Engage", "Preset", "Input meter", "Veil"), if it is of that kind. Controls are found by
        name, as a user finds them, not reached as members. */
    template <typename Control>
    Control* control (const juce::String& name) const
    {
        for (auto* child : content.getChildren())
            if (child->getName() == name)
                return dynamic_cast<Control*> (child);
        return nullptr;
    }

    /** How a menu opens below a control: the editor's look and feel at the editor's scale. */
    juce::PopupMenu::Options menuOptions (juce::Component& anchor);

private:
    void timerCallback() override;
    void parameterValueChanged (int index, float value) override;
    void parameterGestureChanged (int, bool) override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Brings the controls in line with the processor. */
    void refreshAll();
    void refreshKeys();

    void updateTimer();
    void loadFonts();
    float displayScale() const;

    void headerKeyClicked (editorlayout::HeaderKey key);
    void showMenu (juce::PopupMenu menu, juce::PopupMenu::Options options, std::function<void (SparkEditor&, int)> chosen);
    void showPresetMenu (bool full, juce::Component& anchor);
    void showLearnMenu (const juce::String& parameterID);

    std::unique_ptr<spark::LookAndFeel> lookAndFeel;
    UserMessages userMessages { *this };
    orvelnotices::Overlay notices;
    /** "Check for updates…": its card covers the editor while it works. */
    orvelworks::update::UpdateChecker updates;
    PresetMenu presets;
    SettingsMenu settings;
    LearnMenu learn;

    juce::Image wordmark;
    Content content;
    std::unique_ptr<EditorControls> controls;
    juce::TooltipWindow tooltips;
    std::atomic<bool> parametersChanged { true };
    PollTick ticks;

    /** Fires once, a moment after the last restart: the window scale is written after resizing
        has settled, not on every step of a drag. */
    class SaveSize : public juce::Timer
    {
    public:
        std::function<void()> callback;
        void timerCallback() override;
    };
    SaveSize sizeSaver;
    bool ready = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SparkEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SparkEditor)
};
