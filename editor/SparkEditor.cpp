#include "editor/SparkEditor.h"

#include "editor/UserPresetList.h"
#include "editor/WindowSize.h"
#include "kit/Palette.h"
#include "kit/Resources.h"
#include "platform/SystemOpener.h"
#include "plugin/Parameters.h"
#include "presets/PresetFile.h"
#include "presets/Presets.h"
#include "product/Product.h"

#include <cmath>

namespace
{
    struct KnobPlace
    {
        const char* id;
        const char* name;
        sparkkit::KnobSize size;
        juce::Point<float> centre;
        float diameter;
        const char* minLabel;
        const char* maxLabel;
        const char* tooltip;
    };

    const KnobPlace knobPlaces[] = {
        { WRTXParams::haunt, "Haunt", sparkkit::KnobSize::Large, { 168.0f, 318.0f }, 150.0f, "OFF", "FAR",
          "HAUNT\nThe backwards swell that rises into every phrase and stops on it: how far ahead it starts (up to 2 s) and how loud. 0 to 100 %." },
        { WRTXParams::space, "Space", sparkkit::KnobSize::Large, { 792.0f, 318.0f }, 150.0f, "DRY", "VAST",
          "SPACE\nThe long hall the ghost trails into: its length and how much of it you hear. 0 to 100 %." },
        { WRTXParams::whisper, "Whisper", sparkkit::KnobSize::Medium, { 168.0f, 484.0f }, 56.0f, "", "",
          "WHISPER\nThins the voice to a whisper (less body, more air), then above 50 % adds a breath layer that follows the words. 0 to 100 %." },
        { WRTXParams::drift, "Drift", sparkkit::KnobSize::Medium, { 792.0f, 484.0f }, 56.0f, "", "",
          "DRIFT\nPitches the voice away (down on GHOST) and lets it waver slowly. 0 to 100 %." },
        { WRTXParams::mix, "Mix", sparkkit::KnobSize::Small, { 178.0f, 572.0f }, 22.0f, "", "",
          "MIX\nThe ghost against your dry signal. 0 to 100 %." },
    };

    struct HeaderPlace
    {
        const char* name;
        spark::Icon icon;
        const char* label;
        juce::Rectangle<int> bounds;
        const char* tooltip;
    };

    const HeaderPlace headerPlaces[] = {
        { "Menu", spark::Icon::menu, "", { 240, 6, 28, 28 }, "MENU\nPresets, reset to default, save and load preset files, check for updates." },
        { "Save", spark::Icon::save, "", { 272, 6, 28, 28 }, "SAVE\nSave these settings as a preset file." },
        { "Previous preset", spark::Icon::previous, "", { 524, 6, 28, 28 }, "PREVIOUS PRESET" },
        { "Next preset", spark::Icon::next, "", { 556, 6, 28, 28 }, "NEXT PRESET" },
        { "A", spark::Icon::none, "A", { 684, 6, 28, 28 }, "A\nEdit settings A." },
        { "B", spark::Icon::none, "B", { 716, 6, 28, 28 }, "B\nEdit settings B." },
        { "A>B", spark::Icon::none, "A>B", { 748, 6, 44, 28 }, "A>B\nOn A: copy A to B. On B: copy A over these settings." },
        { "Undo", spark::Icon::undo, "", { 804, 6, 28, 28 }, "UNDO\nCtrl+Z" },
        { "Redo", spark::Icon::redo, "", { 836, 6, 28, 28 }, "REDO\nCtrl+Shift+Z or Ctrl+Y" },
        { "Settings", spark::Icon::settings, "", { 876, 6, 28, 28 }, "SETTINGS\nWindow size, MIDI, notices, about." },
        { "Help", spark::Icon::help, "", { 908, 6, 28, 28 }, "HELP\nOpens the manual." },
    };

    struct TypePlace
    {
        const char* name;
        const char* tooltip;
    };

    const TypePlace typePlaces[] = {
        { "GHOST", "GHOST\nThe classic wraithtone: pitched down, a long hall." },
        { "BANSHEE", "BANSHEE\nA wailing spirit: pitched up, a brighter face, more hall." },
        { "RESTLESS", "RESTLESS\nThe ghost with a low ring-modulated buzz in it." },
        { "LINGERING", "LINGERING\nA spirit that will not leave: further down, a longer, wetter hall." },
    };

    const juce::Rectangle<int> veilBounds { 410, 150, 200, 250 };
    const juce::Rectangle<int> logoBounds { 280, 44, 400, 104 };
    const juce::Rectangle<int> presetFieldBounds { 304, 6, 216, 28 };
    const juce::Rectangle<int> inputMeterBounds { 24, 544, 120, 56 };
    const juce::Rectangle<int> outputMeterBounds { 212, 544, 120, 56 };
    const juce::Rectangle<int> engageBounds { 800, 552, 136, 40 };
    const juce::Rectangle<int> liveBounds { 688, 558, 88, 28 };

    juce::Rectangle<int> typeKeyBounds (int type) { return { 356 + 80 * type, 558, 76, 28 }; }

    constexpr const char* presetTooltip = "PRESET\nThe preset these settings came from. Click for the list.";
    constexpr const char* engageTooltip = "ENGAGE\nThe effect on or off (the host's bypass). The timing stays the same either way.";
    constexpr const char* liveTooltip = "LIVE\nOff: the swell comes before every phrase; the plug-in reports up to 2 s of latency (less in Pro Tools) "
                                        "and the host lines it up. On: no latency and no swell, for singing through it.";

    constexpr int tooltipDelayMs = 700;
    constexpr int saveSizeDelayMs = 500;
    constexpr float lookAndFeelSmallest = 0.75f;
    constexpr float lookAndFeelLargest = 1.5f;
    constexpr int minimumWidth = 720, minimumHeight = 450, maximumWidth = 1920, maximumHeight = 1200;
    constexpr double aspectRatio = 1.6;
    // Room a window's title bar takes above the editor when judging whether a size fits.
    constexpr int titleBarAllowance = 32;

    juce::Typeface::Ptr embeddedTypeface (const char* name)
    {
        int size = 0;
        const auto* data = spark::resource (name, size);
        return data != nullptr ? juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size)) : nullptr;
    }

    juce::String percentText (double value)
    {
        return juce::String (juce::roundToInt (value * 100.0)) + " %";
    }

    /** Item texts end in the one ellipsis character, never three dots. */
    juce::String withEllipsis (const char* text)
    {
        return juce::String (text) + juce::String::charToString (static_cast<juce::juce_wchar> (0x2026));
    }

    constexpr int menuItemHeight = 28;
    constexpr int largestParameterName = 32;
    constexpr float sameValue = 1.0e-6f;
    constexpr float scaleTolerance = 0.01f;
}

//==============================================================================
void SparkEditor::SaveSize::timerCallback()
{
    stopTimer();
    if (callback)
        callback();
}

//==============================================================================
SparkEditor::SparkEditor (WRTXProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      updates (WRTXProduct::tag, WRTXProduct::version, *this),
      veil (scene),
      logo (scene, fonts, "WRAITHTONE EFFECT"),
      presetField (fonts),
      inputMeter (fonts, "IN"),
      outputMeter (fonts, "OUT"),
      engageKey (fonts),
      liveKey (kitFonts, finish, "Live", "LIVE", spark::palette().accent, true),
      content (*this),
      tooltips (this, tooltipDelayMs)
{
    loadFonts();
    wordmark = SceneArt::image ("orvelworks-wordmark-white.png");

    lookAndFeel = std::make_unique<spark::LookAndFeel> (fonts);
    setLookAndFeel (lookAndFeel.get());
    tooltips.setLookAndFeel (lookAndFeel.get());

    content.setOpaque (true);
    addAndMakeVisible (content);
    content.setBounds (0, 0, designWidth, designHeight);
    veil.setBounds (veilBounds);
    logo.setBounds (logoBounds);
    content.addAndMakeVisible (veil);
    content.addAndMakeVisible (logo);

    addKnobs();
    addHeader();
    addFooter();

    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
    processor.addSurfaceListener (this);
    setWantsKeyboardFocus (true);
    // A controller moved while listening is bound at once, and the learn highlight follows the
    // learn's state without waiting for the next poll.
    processor.getMidiLearn().onStateChange = [this] { learnStateChanged(); };

    const auto& colours = spark::palette();
    notices.panelColour = colours.panel;
    notices.textColour = colours.text;
    notices.buttonColour = colours.surface;
    addChildComponent (notices);

    setOpaque (true);
    setResizable (true, false);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio (aspectRatio);

    scene.shades = { { 168.0f, 332.0f, 150.0f }, { 792.0f, 332.0f, 150.0f }, { 168.0f, 484.0f, 90.0f }, { 792.0f, 484.0f, 90.0f } };

    refreshKeys();

    const auto scale = windowsize::load (settingsName);
    setSize (juce::roundToInt (designWidth * scale), juce::roundToInt (designHeight * scale));
    sizeSaver.callback = [this] { windowsize::save (settingsName, static_cast<float> (getWidth()) / designWidth); };

    ready = true;
    updateTimer();
}

SparkEditor::~SparkEditor()
{
    // Menus, choosers and dialogs still open find no editor when they return; menus drawn with
    // our look and feel close now, before it goes.
    masterReference.clear();
    juce::PopupMenu::dismissAllActiveMenus();
    sizeSaver.stopTimer();
    stopTimer();
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
    processor.removeSurfaceListener (this);
    processor.getMidiLearn().onStateChange = nullptr;
    if (processor.getMidiLearn().getState() != MidiLearnManager::State::Idle)
        processor.getMidiLearn().cancel();
    delete alert.getComponent();
    tooltips.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void SparkEditor::loadFonts()
{
    fonts.regular = embeddedTypeface ("DMSans-Regular.ttf");
    fonts.bold = embeddedTypeface ("DMSans-Bold.ttf");
    kitFonts.regular = fonts.regular;
    kitFonts.bold = fonts.bold;
}

void SparkEditor::addKnobs()
{
    auto& tree = processor.getParameterTree();
    for (const auto& place : knobPlaces)
    {
        auto knob = std::make_unique<wrtxkit::KitKnob> (kitFonts, finish, place.size, place.name, spark::palette().accent, place.centre, place.diameter);
        knob->undoSuppress = &processor.getUndoHistory().suppress;

        auto* parameter = tree.getParameter (place.id);
        jassert (parameter != nullptr);
        attachments.push_back (std::make_unique<juce::SliderParameterAttachment> (*parameter, *knob, nullptr));
        knob->setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()), juce::ModifierKeys::altModifier);

        knob->valueText = percentText;
        const juce::String id (place.id);
        if (id == WRTXParams::haunt)
            knob->hintText = [] (double v) { return WRTXParams::hauntText (static_cast<float> (v)); };
        else if (id == WRTXParams::space)
            knob->hintText = [this] (double v) { return WRTXParams::spaceText (static_cast<float> (v), processor.readSettings().type); };
        else if (id == WRTXParams::whisper)
            knob->hintText = [] (double v) { return WRTXParams::whisperText (static_cast<float> (v)); };
        else if (id == WRTXParams::drift)
            knob->hintText = [this] (double v) { return WRTXParams::driftText (static_cast<float> (v), processor.readSettings().type); };
        knob->texts.minLabel = place.minLabel;
        knob->texts.maxLabel = place.maxLabel;
        knob->onMenu = [this, id] { showLearnMenu (id); };

        show (*knob, knob->getBounds(), place.tooltip);
        knobs.push_back (std::move (knob));
    }
}

void SparkEditor::show (juce::Component& control, juce::Rectangle<int> bounds, const char* tooltip)
{
    control.setBounds (bounds);
    if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (&control); tip != nullptr && tooltip != nullptr)
        tip->setTooltip (tooltip);
    content.addAndMakeVisible (control);
}

void SparkEditor::addHeader()
{
    for (const auto& place : headerPlaces)
    {
        headerKeys.push_back (std::make_unique<spark::DarkKey> (fonts, place.name, place.icon, place.label));
        headerKeys.back()->onClick = [this, name = juce::String (place.name)] { headerKeyClicked (name); };
        show (*headerKeys.back(), place.bounds, place.tooltip);
    }
    presetField.onClick = [this] { showPresetMenu (false, presetField); };
    show (presetField, presetFieldBounds, presetTooltip);
}

void SparkEditor::addFooter()
{
    show (inputMeter, inputMeterBounds, nullptr);
    show (outputMeter, outputMeterBounds, nullptr);
    engageKey.onClick = [this] { toggleEngage(); };
    engageKey.onMenu = [this] { showLearnMenu (WRTXParams::bypass); };
    show (engageKey, engageBounds, engageTooltip);
    bypass = processor.getParameterTree().getParameter (WRTXParams::bypass);

    for (size_t i = 0; i < std::size (typePlaces); ++i)
    {
        const auto& place = typePlaces[i];
        typeKeys.push_back (std::make_unique<wrtxkit::FootKey> (kitFonts, finish, juce::String ("Type ") + place.name, place.name,
                                                                spark::palette().accent, false));
        typeKeys.back()->onClick = [this, i] { chooseType (static_cast<int> (i)); };
        typeKeys.back()->onMenu = [this] { showLearnMenu (WRTXParams::type); };
        show (*typeKeys.back(), typeKeyBounds (static_cast<int> (i)), place.tooltip);
    }
    liveKey.onClick = [this] { toggleLive(); };
    liveKey.onMenu = [this] { showLearnMenu (WRTXParams::live); };
    show (liveKey, liveBounds, liveTooltip);
}

wrtxkit::KitKnob* SparkEditor::knobFor (const juce::String& parameterID) const
{
    for (size_t i = 0; i < std::size (knobPlaces); ++i)
        if (parameterID == knobPlaces[i].id)
            return knobs[i].get();
    return nullptr;
}

spark::DarkKey* SparkEditor::headerKey (const juce::String& name) const
{
    for (const auto& key : headerKeys)
        if (key->getName() == name)
            return key.get();
    return nullptr;
}

//==============================================================================
void SparkEditor::resized()
{
    const auto s = static_cast<float> (getWidth()) / designWidth;
    content.setTransform (juce::AffineTransform::scale (s));
    notices.setBounds (getLocalBounds());
    lookAndFeel->scale = juce::jlimit (lookAndFeelSmallest, lookAndFeelLargest, s);
    if (ready)
        sizeSaver.startTimer (saveSizeDelayMs);
    updateTimer();
}

void SparkEditor::paint (juce::Graphics&)
{
    // The opaque content covers the whole window.
}

void SparkEditor::setScale (float scale)
{
    const auto s = juce::jlimit (windowsize::smallest, windowsize::largest, scale);
    setSize (juce::roundToInt (designWidth * s), juce::roundToInt (designHeight * s));
}

bool SparkEditor::sizeFits (float scale) const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect (isShowing() ? getScreenBounds() : juce::Rectangle<int> (0, 0, 1, 1));
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    return display == nullptr || fitsUserArea (scale, display->userArea);
}

bool SparkEditor::fitsUserArea (float scale, juce::Rectangle<int> userArea)
{
    const auto area = userArea.toFloat();
    return area.getWidth() >= static_cast<float> (designWidth) * scale
        && area.getHeight() >= static_cast<float> (designHeight) * scale + static_cast<float> (titleBarAllowance);
}

float SparkEditor::displayScale() const
{
    if (! isShowing())
        return 1.0f;
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    const auto hostScale = getTransform().getDeterminant() > 0.0f ? std::sqrt (getTransform().getDeterminant()) : 1.0f;
    return static_cast<float> (display != nullptr ? display->scale : 1.0) * hostScale;
}

void SparkEditor::updateTimer()
{
    const auto interval = PollTick::intervalFor (isShowing(), ticks.isIdle(), static_cast<float> (getWidth()) / designWidth, displayScale());
    if (interval == 0)
        stopTimer();
    else if (interval != getTimerInterval())
        startTimer (interval);
}

void SparkEditor::visibilityChanged() { updateTimer(); }
void SparkEditor::parentHierarchyChanged() { updateTimer(); }

//==============================================================================
void SparkEditor::timerCallback()
{
    pollAt (juce::Time::getMillisecondCounterHiRes());
}

void SparkEditor::pollAt (double nowMs)
{
    const auto meters = processor.takeMeters();
    const auto wasIdle = ticks.isIdle();
    const auto dt = ticks.advance (nowMs, meters);
    inputMeter.push (meters.inputLeft, meters.inputRight, dt);
    outputMeter.push (meters.outputLeft, meters.outputRight, dt);
    if (ticks.isIdle() != wasIdle)
        updateTimer();
    showFrames (ticks.frames());
    refreshAll();
}

void SparkEditor::showFrames (const PollTick::Frames& frames)
{
    // A view repaints only when its frame changes: an animation step is one cached image.
    if (veil.veilFrame != frames.veil || veil.glowFrame != frames.veilGlow)
    {
        veil.veilFrame = frames.veil;
        veil.glowFrame = frames.veilGlow;
        veil.repaint();
    }
    if (logo.glowFrame != frames.logoGlow)
    {
        logo.glowFrame = frames.logoGlow;
        logo.repaint();
    }
}

void SparkEditor::parameterValueChanged (int, float)
{
    // Any thread, the audio thread included: only a flag for the next poll.
    parametersChanged.exchange (true);
}

void SparkEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshAll();
}

void SparkEditor::refreshAll()
{
    if (parametersChanged.exchange (false))
        for (auto& knob : knobs)
            knob->repaint();

    refreshKeys();

    const auto learned = processor.getMidiLearn().getState() == MidiLearnManager::State::Learned;
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto learning = learnTarget == knobPlaces[i].id && ! learned;
        if (knobs[i]->learning != learning)
        {
            knobs[i]->learning = learning;
            knobs[i]->repaint();
        }
    }
}

void SparkEditor::refreshKeys()
{
    const auto slot = processor.getCurrentSlot();
    const auto setLit = [] (spark::DarkKey* key, bool lit)
    {
        if (key != nullptr && key->lit != lit)
        {
            key->lit = lit;
            key->repaint();
        }
    };
    setLit (headerKey ("A"), slot == WRTXProcessor::Slot::A);
    setLit (headerKey ("B"), slot == WRTXProcessor::Slot::B);

    if (auto* undo = headerKey ("Undo"))
        undo->setEnabled (processor.canUndo());
    if (auto* redo = headerKey ("Redo"))
        redo->setEnabled (processor.canRedo());

    const auto user = processor.getUserPresetName();
    const auto name = user.isNotEmpty() ? user : processor.getProgramName (processor.getCurrentProgram());
    const juce::String tag (user.isNotEmpty() ? "USER" : "FACTORY");
    if (presetField.presetName != name || presetField.tag != tag)
    {
        presetField.presetName = name;
        presetField.tag = tag;
        presetField.repaint();
    }

    const auto engaged = bypass == nullptr || bypass->getValue() < 0.5f;
    if (engageKey.lit != engaged)
    {
        engageKey.lit = engaged;
        engageKey.repaint();
    }

    const auto settings = processor.readSettings();
    for (size_t i = 0; i < typeKeys.size(); ++i)
        if (typeKeys[i]->getToggleState() != (settings.type == static_cast<int> (i)))
            typeKeys[i]->setToggleState (settings.type == static_cast<int> (i), juce::dontSendNotification);
    if (liveKey.getToggleState() != settings.live)
        liveKey.setToggleState (settings.live, juce::dontSendNotification);
}

void SparkEditor::setLearnTarget (const juce::String& parameterID)
{
    learnTarget = parameterID;
    refreshAll();
}

bool SparkEditor::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey) && learnTarget.isNotEmpty())
    {
        cancelLearn();
        return true;
    }

    if (key.getModifiers().isCommandDown())
    {
        const auto character = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());
        const auto code = key.getKeyCode();
        const auto isKey = [&] (char letter) { return character == static_cast<juce::juce_wchar> (letter) || code == letter || code == letter - 'a' + 'A'; };
        if (isKey ('y') || (isKey ('z') && key.getModifiers().isShiftDown()))
        {
            processor.redo();
            refreshKeys();
            return true;
        }
        if (isKey ('z'))
        {
            processor.undo();
            refreshKeys();
            return true;
        }
    }
    return false;
}

//==============================================================================
SparkEditor::Content::Content (SparkEditor& owner) : editor (owner)
{
    setOpaque (true);
}

void SparkEditor::Content::paint (juce::Graphics& g)
{
    const auto& colours = spark::palette();
    editor.scene.draw (g, { 0.0f, 0.0f });

    g.setColour (colours.background);
    g.fillRect (0, 0, designWidth, 40);
    g.fillRect (0, 544, designWidth, 56);

    g.setColour (juce::Colours::white.withAlpha (0.16f));
    for (const auto x : { 346, 676, 786 })
        g.fillRect (x, 554, 1, 36);

    if (editor.wordmark.isValid())
    {
        const auto& mark = editor.wordmark;
        const auto width = static_cast<float> (mark.getWidth()) * 10.0f / static_cast<float> (mark.getHeight());
        const juce::Graphics::ScopedSaveState saved (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (1.0f);
        g.drawImage (mark, { 24.0f, 8.0f, width, 10.0f });
    }

    for (const auto& text : layout().texts)
        text.draw (g);
}

spark::Layout SparkEditor::Content::layout() const
{
    return titleLayout (editor.fonts);
}

spark::Layout SparkEditor::Content::titleLayout (const spark::Fonts& fonts)
{
    constexpr float left = 24.0f, room = 234.0f, y = 21.0f, height = 14.0f;
    constexpr float largest = 9.5f, smallest = 7.5f, step = 0.25f, kerning = 0.1f;
    const juce::String brand ("PALEWICK"), product ("WRAITHTONE EFFECT");

    auto size = largest;
    for (; size > smallest; size -= step)
    {
        const auto width = fonts.get (true, size, kerning).getStringWidthFloat (brand + " ") + fonts.get (false, size, kerning).getStringWidthFloat (product);
        if (width + left <= room)
            break;
    }
    size = std::max (size, smallest);

    const auto bold = fonts.get (true, size, kerning);
    const auto regular = fonts.get (false, size, kerning);
    const auto firstWidth = std::ceil (bold.getStringWidthFloat (brand)) + 1.0f;
    const auto x2 = firstWidth + left + regular.getStringWidthFloat (" ");

    spark::Layout result;
    result.texts.push_back ({ brand, bold, { left, y, firstWidth, height }, juce::Justification::centredLeft, spark::palette().text });
    result.texts.push_back ({ product, regular, { x2, y, room - x2, height }, juce::Justification::centredLeft, spark::palette().textDim });
    return result;
}

//==============================================================================
void SparkEditor::headerKeyClicked (const juce::String& name)
{
    if (name == "Menu")
    {
        if (auto* key = headerKey ("Menu"))
            showPresetMenu (true, *key);
    }
    else if (name == "Save")
        launchSaveChooser();
    else if (name == "Previous preset")
        stepPreset (-1);
    else if (name == "Next preset")
        stepPreset (+1);
    else if (name == "A")
        processor.selectCompareSlot (WRTXProcessor::Slot::A);
    else if (name == "B")
        processor.selectCompareSlot (WRTXProcessor::Slot::B);
    else if (name == "A>B")
        processor.copyAToB();
    else if (name == "Undo")
        processor.undo();
    else if (name == "Redo")
        processor.redo();
    else if (name == "Settings")
        showSettingsMenu();
    else if (name == "Help")
        openOrSay (SystemOpener::openUrl (WRTXProduct::manualAddress), "The manual could not be opened");
    refreshKeys();
}

juce::PopupMenu::Options SparkEditor::menuOptions (juce::Component& anchor)
{
    return juce::PopupMenu::Options()
        .withTargetComponent (this)
        .withStandardItemHeight (juce::roundToInt (menuItemHeight * lookAndFeel->scale))
        .withTargetScreenArea (anchor.getScreenBounds());
}

void SparkEditor::showPresetMenu (bool full, juce::Component& anchor)
{
    buildMainMenu (full).showMenuAsync (menuOptions (anchor), [weak = juce::WeakReference<SparkEditor> (this)] (int id)
    {
        if (auto* self = weak.get())
            self->chooseMainItem (id);
    });
}

juce::PopupMenu SparkEditor::buildMainMenu (bool full)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (lookAndFeel.get());

    const auto user = processor.getUserPresetName();
    const auto current = processor.getCurrentProgram();
    const auto& table = WRTXPresets::all();

    juce::StringArray categories;
    std::vector<juce::PopupMenu> submenus;
    for (size_t j = 0; j < table.size(); ++j)
    {
        const auto index = static_cast<int> (j);
        const auto ticked = user.isEmpty() && index == current;
        const auto category = WRTXPresets::categoryOf (table[j]);
        if (category.isEmpty())
        {
            menu.addItem (index + 1, table[j].name, true, ticked);
            continue;
        }
        if (! categories.contains (category))
        {
            categories.add (category);
            submenus.emplace_back();
        }
        submenus[static_cast<size_t> (categories.indexOf (category))].addItem (
            index + 1, juce::String (table[j].name).fromFirstOccurrenceOf (" / ", false, false), true, ticked);
    }

    menu.addSeparator();
    for (size_t c = 0; c < submenus.size(); ++c)
        menu.addSubMenu (categories[static_cast<int> (c)], submenus[c]);

    userPresets = UserPresetList::scan (WRTXPresetFile::defaultFolder());
    juce::PopupMenu userMenu;
    for (int k = 0; k < userPresets.size(); ++k)
    {
        const auto name = userPresets[k].getFileNameWithoutExtension();
        userMenu.addItem (userPresetBase + k, name, true, name == user);
    }
    if (userPresets.isEmpty())
        userMenu.addItem (-1, "No saved presets yet", false);
    menu.addSeparator();
    menu.addSubMenu ("User", userMenu);

    if (full)
    {
        menu.addSeparator();
        menu.addItem (resetItem, "Reset to default");
        menu.addItem (saveItem, withEllipsis ("Save preset"));
        menu.addItem (loadItem, withEllipsis ("Load preset"));
        menu.addItem (folderItem, "Open presets folder");
        menu.addSeparator();
        menu.addItem (updateItem, withEllipsis ("Check for updates"));
    }
    return menu;
}

void SparkEditor::chooseMainItem (int id)
{
    if (id < 1)
        return;

    if (id < userPresetBase)
        processor.setCurrentProgram (id - 1);
    else if (id <= 20000)
    {
        if (const auto k = id - userPresetBase; k < userPresets.size())
            loadPresetFile (userPresets[k]);
    }
    else if (id == resetItem)
        processor.resetToDefaults();
    else if (id == saveItem)
        launchSaveChooser();
    else if (id == loadItem)
        launchLoadChooser();
    else if (id == folderItem)
        openOrSay (SystemOpener::openFolder (WRTXPresetFile::ensureDefaultFolder()), "The presets folder could not be opened");
    else if (id == updateItem)
        updates.checkNow();
    refreshKeys();
}

void SparkEditor::stepPreset (int delta)
{
    const auto& order = WRTXPresets::menuOrder();
    const auto n = static_cast<int> (order.size());
    if (n == 0)
        return;

    int target = 0;
    if (processor.getUserPresetName().isNotEmpty())
        target = delta < 0 ? order.back() : order.front();
    else
    {
        const auto found = std::find (order.begin(), order.end(), processor.getCurrentProgram());
        const auto position = found == order.end() ? 0 : static_cast<int> (found - order.begin());
        target = order[static_cast<size_t> (((position + delta) % n + n) % n)];
    }
    processor.setCurrentProgram (target);
    refreshKeys();
}

//==============================================================================
void SparkEditor::launchChooser (const ChooserRequest& request, std::function<void (const juce::File&)> onChosen)
{
    // Replacing the chooser closes the one still open.
    chooser = std::make_unique<juce::FileChooser> (request.title, request.start, request.pattern, true, false, this);
    chooser->launchAsync (request.flags, [weak = juce::WeakReference<SparkEditor> (this), onChosen = std::move (onChosen)] (const juce::FileChooser& finished)
    {
        const auto result = finished.getResult();
        if (weak.get() != nullptr && result != juce::File() && onChosen)
            onChosen (result);
    });
}

void SparkEditor::launchSaveChooser()
{
    const auto user = processor.getUserPresetName();
    const auto name = user.isNotEmpty() ? user : processor.getProgramName (processor.getCurrentProgram());
    const auto start = WRTXPresetFile::ensureDefaultFolder().getChildFile (WRTXPresetFile::suggestedFileName (name) + WRTXPresetFile::extension);
    launchChooser ({ "Save preset",
                     juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting,
                     WRTXPresetFile::chooserPattern(), start },
                   [this] (const juce::File& file) { savePresetFile (file); });
}

void SparkEditor::launchLoadChooser()
{
    launchChooser ({ "Load preset", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                     WRTXPresetFile::chooserPattern(), WRTXPresetFile::ensureDefaultFolder() },
                   [this] (const juce::File& file) { loadPresetFile (file); });
}

bool SparkEditor::savePresetFile (const juce::File& file)
{
    const auto outcome = WRTXPresetFile::save (processor, file);
    if (! outcome.ok)
        showMessage ("The preset was not saved", outcome.message);
    refreshKeys();
    return outcome.ok;
}

bool SparkEditor::loadPresetFile (const juce::File& file)
{
    const auto outcome = WRTXPresetFile::load (processor, file);
    if (! outcome.ok)
        showMessage ("The preset was not loaded", outcome.message);
    refreshKeys();
    return outcome.ok;
}

void SparkEditor::showMessage (const juce::String& title, const juce::String& text)
{
    message.clear();
    message.set ("title", title);
    message.set ("text", text);
    if (! isShowing())
        return;

    // One button, which Return and Escape also press; modal but never waited for, and deleted
    // when dismissed. A new message replaces one still open.
    delete alert.getComponent();
    std::unique_ptr<juce::AlertWindow> window (lookAndFeel->createAlertWindow (title, text, "OK", {}, {}, juce::MessageBoxIconType::NoIcon, 1, this));
    window->setLookAndFeel (lookAndFeel.get());
    alert = window.get();
    window->enterModalState (true, nullptr, true);
    window.release();
}

void SparkEditor::openOrSay (const juce::Result& opened, const juce::String& title)
{
    if (opened.failed())
        showMessage (title, opened.getErrorMessage());
}

//==============================================================================
void SparkEditor::showSettingsMenu()
{
    auto* key = headerKey ("Settings");
    if (key == nullptr)
        return;
    buildSettingsMenu().showMenuAsync (menuOptions (*key), [weak = juce::WeakReference<SparkEditor> (this)] (int id)
    {
        if (auto* self = weak.get())
            self->chooseSettingsItem (id);
    });
}

juce::PopupMenu SparkEditor::buildSettingsMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (lookAndFeel.get());

    const auto current = static_cast<float> (getWidth()) / designWidth;
    juce::PopupMenu sizes;
    for (const auto scale : windowsize::scales)
    {
        const auto percent = juce::roundToInt (scale * 100.0f);
        const auto ticked = std::abs (current - scale) < scaleTolerance;
        sizes.addItem (scaleItemBase + percent, juce::String (percent) + " %", ticked || sizeFits (scale), ticked);
    }
    menu.addSubMenu ("Window size", sizes);

    menu.addSeparator();
    menu.addSectionHeader ("MIDI");
    menu.addItem (-1, "Right-click a control to learn it", false);
    auto anyMapped = false;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            int cc = 0, channel = 0;
            anyMapped = anyMapped || processor.getMidiLearn().getMappingFor (ranged->getParameterID(), cc, channel);
        }
    menu.addItem (clearMappingsItem, "Clear all MIDI mappings", anyMapped);

    menu.addSeparator();
    orvelnotices::addMenuItem (menu, notices);

    menu.addSeparator();
    menu.addItem (aboutItem, juce::String ("About ") + WRTXProduct::name + juce::String::charToString (static_cast<juce::juce_wchar> (0x2026)));
    menu.addItem (-1, juce::String ("Version ") + WRTXProduct::version, false);
    return menu;
}

void SparkEditor::chooseSettingsItem (int id)
{
    if (id < 1)
        return;
    if (id == clearMappingsItem)
        processor.getMidiLearn().clearAllMappings();
    else if (id == aboutItem)
        showAbout();
    else if (id > scaleItemBase)
        setScale (static_cast<float> (id - scaleItemBase) / 100.0f);
}

void SparkEditor::showAbout()
{
    showMessage (WRTXProduct::name, juce::String ("Version ") + WRTXProduct::version + "\n" + WRTXProduct::company + "\n" + WRTXProduct::website);
}

//==============================================================================
juce::RangedAudioParameter* SparkEditor::parameter (const char* id) const
{
    return processor.getParameterTree().getParameter (id);
}

void SparkEditor::chooseType (int index)
{
    if (auto* type = parameter (WRTXParams::type))
    {
        const auto value = type->convertTo0to1 (static_cast<float> (juce::jlimit (0, 3, index)));
        if (std::abs (value - type->getValue()) > sameValue)
        {
            type->beginChangeGesture();
            type->setValueNotifyingHost (value);
            type->endChangeGesture();
        }
    }
    parametersChanged.exchange (true);
    refreshKeys();
}

void SparkEditor::toggle (juce::RangedAudioParameter* target)
{
    if (target != nullptr)
    {
        target->beginChangeGesture();
        target->setValueNotifyingHost (target->getValue() < 0.5f ? 1.0f : 0.0f);
        target->endChangeGesture();
    }
    refreshKeys();
}

void SparkEditor::toggleEngage() { toggle (parameter (WRTXParams::bypass)); }
void SparkEditor::toggleLive() { toggle (parameter (WRTXParams::live)); }

//==============================================================================
juce::PopupMenu SparkEditor::learnMenuFor (const juce::String& parameterID) const
{
    juce::PopupMenu menu;
    auto* target = processor.getParameterTree().getParameter (parameterID);
    if (target == nullptr)
        return menu;

    menu.addSectionHeader (target->getName (largestParameterName));
    if (parameterID == learnTarget)
        menu.addItem (cancelLearnItem, "Cancel MIDI Learn");
    else
        menu.addItem (learnItem, "MIDI Learn");

    int cc = 0, channel = 0;
    if (processor.getMidiLearn().getMappingFor (parameterID, cc, channel))
        menu.addItem (forgetItem, "Forget CC " + juce::String (cc) + " (channel " + juce::String (channel) + ")");
    else
        menu.addItem (forgetItem, "No MIDI controller mapped", false);
    menu.addSeparator();
    menu.addItem (clearAllItem, "Clear all MIDI mappings");
    return menu;
}

void SparkEditor::showLearnMenu (const juce::String& parameterID)
{
    auto menu = learnMenuFor (parameterID);
    if (menu.getNumItems() == 0)
        return;
    menu.setLookAndFeel (lookAndFeel.get());
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withStandardItemHeight (juce::roundToInt (menuItemHeight * lookAndFeel->scale))
                            .withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 }),
                        [weak = juce::WeakReference<SparkEditor> (this), parameterID] (int id)
                        {
                            if (auto* self = weak.get())
                                self->learnChosen (parameterID, id);
                        });
}

void SparkEditor::learnChosen (const juce::String& parameterID, int id)
{
    auto& learn = processor.getMidiLearn();
    if (id == learnItem && parameterID.isNotEmpty())
    {
        setLearnTarget (parameterID);
        learn.startLearn();
    }
    else if (id == forgetItem && parameterID.isNotEmpty())
        learn.removeMapping (parameterID);
    else if (id == clearAllItem)
        learn.clearAllMappings();
    else if (id == cancelLearnItem)
        cancelLearn();
}

void SparkEditor::learnStateChanged()
{
    auto& learn = processor.getMidiLearn();
    switch (learn.getState())
    {
        case MidiLearnManager::State::Learned:
        case MidiLearnManager::State::Idle:
            learnTarget.clear();
            break;
        case MidiLearnManager::State::Captured:
            if (learnTarget.isNotEmpty())
                learn.completeLearn (learnTarget);  // reports Learned through this handler again
            else
                learn.cancel();
            break;
        case MidiLearnManager::State::Listening:
            break;
    }
    refreshAll();
}

void SparkEditor::cancelLearn()
{
    learnTarget.clear();
    if (processor.getMidiLearn().getState() != MidiLearnManager::State::Idle)
        processor.getMidiLearn().cancel();
    refreshAll();
}
