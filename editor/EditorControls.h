#pragma once

#include "editor/EditorLayout.h"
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
#include "kit/VeilView.h"
#include "plugin/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

/** The editor's controls, placed on its content from the layout table, tied to their parameters
    and kept in step with the processor: the knobs, the header's keys and preset field, the
    meters, the type, LIVE and engage keys, and the veil and wordmark views. The type, LIVE and
    engage keys change their parameters themselves, in gestures; what the other controls ask for
    goes to the editor. Message thread only. */
class EditorControls
{
public:
    /** What the controls ask of the editor. */
    struct Requests
    {
        std::function<void (editorlayout::HeaderKey)> headerKey;
        std::function<void (juce::Component& anchor)> presetList;
        std::function<void (const juce::String& parameterID)> learnMenu;
    };

    EditorControls (WRTXProcessor& processor, const spark::Fonts& fonts, const sparkkit::KitFonts& kitFonts, sparkkit::Finish finish,
                    SceneArt& scene, juce::Component& content, Requests requests);
    ~EditorControls();

    /** Brings the keys, the preset field and the learn highlight in line with the processor. */
    void refresh (const std::function<bool (const juce::String& parameterID)>& isLearning);

    /** Repaints the knobs (a parameter moved). */
    void repaintKnobs();

    /** A poll's meter readings and animation frames. */
    void showMeters (const wrtx::MeterPeaks& meters, double seconds);
    void showFrames (const PollTick::Frames& frames);

    spark::DarkKey& headerKey (editorlayout::HeaderKey key) const { return *headerKeys[static_cast<size_t> (key)]; }
    spark::PresetField& presetList() noexcept { return presetField; }

private:
    /** Places a control on the content at its design bounds, with its tooltip. */
    void show (juce::Component& control, juce::Rectangle<int> bounds, const char* tooltip);
    void addKnobs();
    void addHeader();
    void addFooter();
    void chooseType (int index);
    void toggle (const char* parameterID);

    WRTXProcessor& processor;
    const spark::Fonts& fonts;
    const sparkkit::KitFonts& kitFonts;
    const sparkkit::Finish finish;
    juce::Component& content;
    Requests requests;

    motion::VeilView veil;
    motion::LogoView logo;
    std::vector<std::unique_ptr<wrtxkit::KitKnob>> knobs;     // in the layout's order
    std::vector<std::unique_ptr<spark::DarkKey>> headerKeys;  // in the enum's order
    spark::PresetField presetField;
    spark::LedMeter inputMeter;
    spark::LedMeter outputMeter;
    spark::EngageKey engageKey;
    std::vector<std::unique_ptr<wrtxkit::FootKey>> typeKeys;
    wrtxkit::FootKey liveKey;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> attachments;
    juce::AudioProcessorParameter* bypass = nullptr;
};
