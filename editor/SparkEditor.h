#pragma once

#include "editor/LookAndFeel.h"
#include "editor/PollTick.h"
#include "kit/DarkKey.h"
#include "kit/EngageKey.h"
#include "kit/FootKey.h"
#include "kit/Fonts.h"
#include "kit/KitFonts.h"
#include "kit/KitKnob.h"
#include "kit/LedMeter.h"
#include "kit/LogoView.h"
#include "kit/PresetField.h"
#include "kit/SceneArt.h"
#include "kit/TextItem.h"
#include "kit/VeilView.h"
#include "notices/Overlay.h"
#include "plugin/PluginProcessor.h"
#include "update/UpdateChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** The plug-in's editor: one design of 960 x 600 shown at any size by scaling it as a whole. The
    controls live in `Content`, laid out once in design units; the editor keeps them in step with
    the processor by a poll whose rate follows the sound (30 Hz, 15 Hz when large on screen, 4 Hz
    when quiet, stopped while hidden) and remembers the window's scale for the next time. */
class SparkEditor : public juce::AudioProcessorEditor,
                    private juce::Timer,
                    private juce::AudioProcessorParameter::Listener,
                    private juce::ChangeListener
{
    // First, so that the controls below can be given them.
    WRTXProcessor& processor;
    spark::Fonts fonts;
    sparkkit::KitFonts kitFonts;
    SceneArt scene;

public:
    static constexpr int designWidth = 960;
    static constexpr int designHeight = 600;
    static constexpr sparkkit::Finish finish = sparkkit::Finish::Pearl;
    static constexpr const char* settingsName = "Wraithtone";

    explicit SparkEditor (WRTXProcessor& processor);
    ~SparkEditor() override;

    /** The factory the plug-in hands its processor. */
    static juce::AudioProcessorEditor* create (WRTXProcessor& processor) { return new SparkEditor (processor); }

    /** Everything the editor shows, in design units. */
    class Content : public juce::Component
    {
    public:
        explicit Content (SparkEditor& owner);
        void paint (juce::Graphics& g) override;
        spark::Layout layout() const;

        /** The header's product line fitted into its 234 units. */
        static spark::Layout titleLayout (const spark::Fonts& fonts);

    private:
        SparkEditor& editor;
    };

    /** Fires once, `delay` after the last restart: the window scale is written after resizing
        has settled, not on every step of a drag. */
    class SaveSize : public juce::Timer
    {
    public:
        std::function<void()> callback;
        void timerCallback() override;
    };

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

    /** Brings the controls in line with the processor. */
    void refreshAll();
    void refreshKeys();

    /** The parameter whose controller is being learned ("" for none): its knob shows it. */
    void setLearnTarget (const juce::String& parameterID);
    const juce::String& getLearnTarget() const noexcept { return learnTarget; }

    //==========================================================================
    // Commands and menus. Everything here runs on the message thread, and every menu, chooser and
    // dialog is asynchronous: its callback first checks that the editor still exists.

    /** Preset menu ids: factory presets are 1..14 (table index + 1), user preset files
        userPresetBase + k; -1 is a disabled line. */
    static constexpr int userPresetBase = 10000;
    static constexpr int resetItem = 20001, saveItem = 20002, loadItem = 20003, folderItem = 20004, updateItem = 20005;
    /** Settings menu ids: window scales are scaleItemBase + percent. */
    static constexpr int aboutItem = 1, clearMappingsItem = 2, scaleItemBase = 100;
    /** Learn menu ids. */
    static constexpr int learnItem = 1, forgetItem = 2, clearAllItem = 3, cancelLearnItem = 4;


    struct ChooserRequest
    {
        juce::String title;
        int flags = 0;
        juce::String pattern;
        juce::File start;
    };

    void headerKeyClicked (const juce::String& name);
    void showPresetMenu (bool full, juce::Component& anchor);
    juce::PopupMenu buildMainMenu (bool full);
    void chooseMainItem (int id);
    void stepPreset (int delta);
    juce::PopupMenu::Options menuOptions (juce::Component& anchor);

    void launchChooser (const ChooserRequest& request, std::function<void (const juce::File&)> onChosen);
    void launchSaveChooser();
    void launchLoadChooser();
    bool savePresetFile (const juce::File& file);
    bool loadPresetFile (const juce::File& file);
    void showMessage (const juce::String& title, const juce::String& text);

    void showSettingsMenu();
    juce::PopupMenu buildSettingsMenu();
    void chooseSettingsItem (int id);
    void showAbout();

    void chooseType (int index);
    void toggleEngage();
    void toggleLive();

    juce::PopupMenu learnMenuFor (const juce::String& parameterID) const;
    void showLearnMenu (const juce::String& parameterID);
    void learnChosen (const juce::String& parameterID, int id);
    void learnStateChanged();
    void cancelLearn();

    /** The user preset files the last preset menu listed, in its order. */
    const juce::Array<juce::File>& listedUserPresets() const noexcept { return userPresets; }

    /** The last message shown (title and text), for a caller that wants to know what the user was
        told; a message is only put on screen while the editor is. */
    const juce::StringPairArray& lastMessage() const noexcept { return message; }

    /** The open file chooser, if any. */
    const juce::FileChooser* openChooser() const noexcept { return chooser.get(); }

    orvelnotices::Overlay notices;
    /** "Check for updates…": its card covers the editor while it works. */
    orvelworks::update::UpdateChecker updates;

    /** One poll, as the timer runs it. */
    void timerCallback() override;

    /** One poll at a time of the millisecond counter: what the timer does, at a time of the
        caller's choosing (a benchmark's simulated 30 Hz, say). */
    void pollAt (double nowMs);

    int pollInterval() const noexcept { return getTimerInterval(); }
    const PollTick& poll() const noexcept { return ticks; }

    // The controls, for the editor's commands and for looking at them.
    motion::VeilView veil;
    motion::LogoView logo;
    std::vector<std::unique_ptr<wrtxkit::KitKnob>> knobs;  // HAUNT, SPACE, WHISPER, DRIFT, MIX
    std::vector<std::unique_ptr<spark::DarkKey>> headerKeys;
    spark::PresetField presetField;
    spark::LedMeter inputMeter;
    spark::LedMeter outputMeter;
    spark::EngageKey engageKey;
    std::vector<std::unique_ptr<wrtxkit::FootKey>> typeKeys;
    wrtxkit::FootKey liveKey;

    wrtxkit::KitKnob* knobFor (const juce::String& parameterID) const;
    spark::DarkKey* headerKey (const juce::String& name) const;

private:
    void parameterValueChanged (int index, float value) override;
    void parameterGestureChanged (int, bool) override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateTimer();
    void showFrames (const PollTick::Frames& frames);
    void loadFonts();
    void addKnobs();
    void addHeader();
    void addFooter();
    /** Places a control on the content at its design bounds, with its tooltip. */
    void show (juce::Component& control, juce::Rectangle<int> bounds, const char* tooltip);
    float displayScale() const;

    std::unique_ptr<spark::LookAndFeel> lookAndFeel;
    juce::Image wordmark;
    Content content;
    juce::TooltipWindow tooltips;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> attachments;
    juce::AudioProcessorParameter* bypass = nullptr;
    std::atomic<bool> parametersChanged { true };
    juce::String learnTarget;
    PollTick ticks;
    SaveSize sizeSaver;
    std::unique_ptr<juce::FileChooser> chooser;
    // The message on screen, if any: closed with the editor, since it paints with the editor's
    // look and feel.
    juce::Component::SafePointer<juce::AlertWindow> alert;
    juce::Array<juce::File> userPresets;
    juce::StringPairArray message;
    bool ready = false;

    void openOrSay (const juce::Result& opened, const juce::String& title);
    juce::RangedAudioParameter* parameter (const char* id) const;
    void toggle (juce::RangedAudioParameter* target);

    JUCE_DECLARE_WEAK_REFERENCEABLE (SparkEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SparkEditor)
};
