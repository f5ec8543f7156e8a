/*
 * Top-level editor window. The content is laid out at a fixed design size and scaled by a
 * transform to the window's width, and the look and feel scales its menus with it. A timer polls
 * the processor's meters, feeds PollTick, and pushes meter values, animation frames and control
 * state to EditorControls; its interval is recomputed as visibility, idle state and size change.
 * Parameter listeners only set an atomic flag that the next refresh reads. Header keys and menus
 * are routed to PresetMenu, SettingsMenu and the learn helper, and menus shown asynchronously hold
 * a weak reference so their callbacks do nothing once the editor is gone.
 */
#include "editor/SparkEditor.h"

#include "editor/WindowSize.h"
#include "kit/Palette.h"
#include "kit/Resources.h"
#include "platform/SystemOpener.h"
#include "plugin/Parameters.h"
#include "product/Product.h"

#include <cmath>

namespace layout = editorlayout;
using editorlayout::HeaderKey;

namespace
{
    constexpr int tooltipDelayMs = 700;
    constexpr int saveSizeDelayMs = 500;
    // The look and feel draws menus and messages at the editor's scale, within what stays legible
    // and fits a screen.
    constexpr float lookAndFeelSmallest = 0.75f;
    constexpr float lookAndFeelLargest = 1.5f;
    // Both limits keep the 1.6 ratio: 720 / 450 and 1920 / 1200 are each 1.6.
    constexpr int minimumWidth = 720, minimumHeight = 450, maximumWidth = 1920, maximumHeight = 1200;
    constexpr double aspectRatio = 1.6;
    // Room a window's title bar takes above the editor when judging whether a size fits.
    constexpr int titleBarAllowance = 32;
    // Scaled with the look and feel: at scale 1.5 an item is 42 px tall.
    constexpr int menuItemHeight = 28;

    juce::Typeface::Ptr embeddedTypeface (const char* name)
    {
        int size = 0;
        const auto* data = spark::resource (name, size);
        // A missing resource gives a null typeface rather than an error.
        return data != nullptr ? juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size)) : nullptr;
    }
}

//==============================================================================
void SparkEditor::SaveSize::timerCallback()
{
    // One-shot: each resize restarts the countdown, so the size is saved once, 500 ms after
    // resizing stops.
    stopTimer();
    if (callback)
        callback();
}

//==============================================================================
SparkEditor::SparkEditor (WRTXProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      updates (WRTXProduct::tag, WRTXProduct::version, *this),
      presets (p, userMessages, *this, [this] { updates.checkNow(); }, [this] { refreshKeys(); }),
      settings (p, userMessages, notices,
                { [this] { return static_cast<float> (getWidth()) / designWidth; }, [this] (float scale) { return sizeFits (scale); },
                  [this] (float scale) { setScale (scale); } }),
      learn (p, [this] { refreshAll(); }),
      content (scene, wordmark, fonts),
      tooltips (this, tooltipDelayMs)
{
    // LookAndFeel takes Fonts by value, so the typefaces have to be loaded before it is made.
    loadFonts();
    wordmark = SceneArt::image ("orvelworks-wordmark-white.png");

    lookAndFeel = std::make_unique<spark::LookAndFeel> (fonts);
    setLookAndFeel (lookAndFeel.get());
    tooltips.setLookAndFeel (lookAndFeel.get());

    content.setOpaque (true);
    addAndMakeVisible (content);
    // The content always keeps the design size; resized scales it to the window with a transform.
    content.setBounds (0, 0, designWidth, designHeight);
    // Parts built earlier in the initialiser list can report changes before this point, which is
    // why refreshKeys and refreshAll check controls for null.
    controls = std::make_unique<EditorControls> (
        processor, fonts, kitFonts, finish, scene, content,
        EditorControls::Requests { [this] (HeaderKey key) { headerKeyClicked (key); },
                                   [this] (juce::Component& anchor) { showPresetMenu (false, anchor); },
                                   [this] (const juce::String& parameterID) { showLearnMenu (parameterID); } });

    // Parameter changes only set a flag (see parameterValueChanged) that a later refresh reads.
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
    processor.addSurfaceListener (this);
    setWantsKeyboardFocus (true);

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

    scene.shades = layout::knobShades;

    // Now that controls exist, the header reflects the current preset and undo state.
    refreshKeys();

    const auto scale = windowsize::load (settingsName);
    setSize (juce::roundToInt (designWidth * scale), juce::roundToInt (designHeight * scale));
    // ready is still false here, so the setSize above does not start the saver and the loaded size
    // is not written straight back.
    sizeSaver.callback = [this] { windowsize::save (settingsName, static_cast<float> (getWidth()) / designWidth); };

    ready = true;
    // Starts the poll at the rate the new size and visibility call for.
    updateTimer();
}

SparkEditor::~SparkEditor()
{
    // Menus and dialogs still open find no editor when they return; menus drawn with our look and
    // feel close now, before it goes.
    masterReference.clear();
    juce::PopupMenu::dismissAllActiveMenus();
    // Both timers are stopped so no poll or save runs during teardown.
    sizeSaver.stopTimer();
    stopTimer();
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
    processor.removeSurfaceListener (this);
    userMessages.close();
    // The look and feel is detached from the tooltip window and the editor before the member that
    // owns it is destroyed.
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

//==============================================================================
void SparkEditor::resized()
{
    // s is width / design width; the look and feel's copy is held to 0.75..1.5, so s = 2.0 gives
    // menus at 1.5.
    const auto s = static_cast<float> (getWidth()) / designWidth;
    content.setTransform (juce::AffineTransform::scale (s));
    notices.setBounds (getLocalBounds());
    lookAndFeel->scale = juce::jlimit (lookAndFeelSmallest, lookAndFeelLargest, s);
    if (ready)
        sizeSaver.startTimer (saveSizeDelayMs);
    // Size feeds the poll rate, so the interval may change.
    updateTimer();
}

void SparkEditor::paint (juce::Graphics&)
{
    // The opaque content covers the whole window.
}

void SparkEditor::setScale (float scale)
{
    // Clamped to the window size range; the height follows the same scale, which keeps the aspect
    // ratio.
    const auto s = juce::jlimit (windowsize::smallest, windowsize::largest, scale);
    setSize (juce::roundToInt (designWidth * s), juce::roundToInt (designHeight * s));
}

bool SparkEditor::sizeFits (float scale) const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // While hidden, a 1×1 rectangle at the origin chooses the display; failing that, the primary
    // display is used, and with no display at all every scale counts as fitting.
    const auto* display = displays.getDisplayForRect (isShowing() ? getScreenBounds() : juce::Rectangle<int> (0, 0, 1, 1));
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    return display == nullptr || fitsUserArea (scale, display->userArea);
}

bool SparkEditor::fitsUserArea (float scale, juce::Rectangle<int> userArea)
{
    const auto area = userArea.toFloat();
    // Height needs the title bar allowance on top: scale 1.5 needs designHeight × 1.5 + 32 px of
    // usable height.
    return area.getWidth() >= static_cast<float> (designWidth) * scale
        && area.getHeight() >= static_cast<float> (designHeight) * scale + static_cast<float> (titleBarAllowance);
}

float SparkEditor::displayScale() const
{
    if (! isShowing())
        return 1.0f;
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    // The square root of the determinant recovers a uniform host scale, e.g. a determinant of 4
    // gives 2; a non-positive determinant counts as 1.
    const auto hostScale = getTransform().getDeterminant() > 0.0f ? std::sqrt (getTransform().getDeterminant()) : 1.0f;
    return static_cast<float> (display != nullptr ? display->scale : 1.0) * hostScale;
}

void SparkEditor::updateTimer()
{
    const auto interval = PollTick::intervalFor (isShowing(), ticks.isIdle(), static_cast<float> (getWidth()) / designWidth, displayScale());
    // startTimer restarts the countdown, so it is called only when the interval actually changes.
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
    // The meters feed both the controls and the idle rule on the same tick.
    const auto meters = processor.takeMeters();
    const auto wasIdle = ticks.isIdle();
    const auto dt = ticks.advance (nowMs, meters);
    controls->showMeters (meters, dt);
    // Entering or leaving idle switches the poll between 250 ms and the faster rates.
    if (ticks.isIdle() != wasIdle)
        updateTimer();
    controls->showFrames (ticks.frames());
    // Every poll also refreshes the controls, which is where the parameter flag is picked up.
    refreshAll();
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
    if (controls == nullptr)
        return;
    // exchange reads and clears in one step, so a flag set between reading and clearing is not
    // lost.
    if (parametersChanged.exchange (false))
        controls->repaintKnobs();
    controls->refresh ([this] (const juce::String& parameterID) { return learn.isLearning (parameterID); });
}

void SparkEditor::refreshKeys()
{
    // The parts report changes too, also while the editor is still being built.
    if (controls != nullptr)
        controls->refresh ({});
}

bool SparkEditor::keyPressed (const juce::KeyPress& key)
{
    // Escape is consumed only while a learn is pending; otherwise it is left for others to handle.
    if (key.isKeyCode (juce::KeyPress::escapeKey) && learn.target().isNotEmpty())
    {
        learn.cancel();
        return true;
    }

    if (key.getModifiers().isCommandDown())
    {
        const auto character = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());
        const auto code = key.getKeyCode();
        // A letter matches by its typed character or by its key code in either case.
        const auto isKey = [&] (char letter) { return character == static_cast<juce::juce_wchar> (letter) || code == letter || code == letter - 'a' + 'A'; };
        // Redo is tested before plain undo, so Cmd+Shift+Z is not taken for Cmd+Z.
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
    // Unhandled keys go back to the framework.
    return false;
}

//==============================================================================
void SparkEditor::headerKeyClicked (HeaderKey key)
{
    switch (key)
    {
        case HeaderKey::menu:           showPresetMenu (true, controls->headerKey (HeaderKey::menu)); break;
        case HeaderKey::save:           presets.launchSaveChooser(); break;
        case HeaderKey::previousPreset: presets.step (-1); break;
        case HeaderKey::nextPreset:     presets.step (+1); break;
        case HeaderKey::a:              processor.selectCompareSlot (WRTXProcessor::Slot::A); break;
        case HeaderKey::b:              processor.selectCompareSlot (WRTXProcessor::Slot::B); break;
        case HeaderKey::aToB:           processor.copyAToB(); break;
        case HeaderKey::undo:           processor.undo(); break;
        case HeaderKey::redo:           processor.redo(); break;
        case HeaderKey::help:           userMessages.sayIfFailed (SystemOpener::openUrl (WRTXProduct::manualAddress), "The manual could not be opened"); break;
        case HeaderKey::settings:
            showMenu (settings.build(), menuOptions (controls->headerKey (HeaderKey::settings)), [] (SparkEditor& self, int id) { self.settings.choose (id); });
            break;
    }
    // Runs after every key, since presets, compare slots and undo can all change what the header
    // shows.
    refreshKeys();
}

juce::PopupMenu::Options SparkEditor::menuOptions (juce::Component& anchor)
{
    // The menu opens against the anchor's screen area, with item height scaled like the look and
    // feel.
    return juce::PopupMenu::Options()
        .withTargetComponent (this)
        .withStandardItemHeight (juce::roundToInt (menuItemHeight * lookAndFeel->scale))
        .withTargetScreenArea (anchor.getScreenBounds());
}

void SparkEditor::showMenu (juce::PopupMenu menu, juce::PopupMenu::Options options, std::function<void (SparkEditor&, int)> chosen)
{
    // The menu is drawn with the editor's look and feel, which the destructor dismisses it before
    // releasing.
    menu.setLookAndFeel (lookAndFeel.get());
    menu.showMenuAsync (options, [weak = juce::WeakReference<SparkEditor> (this), chosen = std::move (chosen)] (int id)
    {
        // chosen runs only if the editor still exists when the menu returns.
        if (auto* self = weak.get())
            chosen (*self, id);
    });
}

void SparkEditor::showPresetMenu (bool full, juce::Component& anchor)
{
    showMenu (presets.build (full), menuOptions (anchor), [] (SparkEditor& self, int id) { self.presets.choose (id); });
}

void SparkEditor::showLearnMenu (const juce::String& parameterID)
{
    auto menu = learn.build (parameterID);
    // An empty learn menu is not shown at all.
    if (menu.getNumItems() == 0)
        return;
    // The learn menu opens at the mouse pointer through a 1×1 target area.
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (this)
                       .withStandardItemHeight (juce::roundToInt (menuItemHeight * lookAndFeel->scale))
                       .withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 });
    // parameterID is captured by value, so it stays valid after this call returns.
    showMenu (std::move (menu), options, [parameterID] (SparkEditor& self, int id) { self.learn.choose (parameterID, id); });
}
