/*
 * Builds every control on the content component from the editorlayout tables. It binds the knobs
 * to their parameters with slider attachments and wires each control's clicks and right-clicks
 * either to a Requests callback or, for the engage, type and LIVE keys, to parameter changes made
 * inside gestures. After that the editor drives it by polling: refresh reads the processor's slot,
 * undo state, preset name, bypass, type, live and learn state and repaints only the controls whose
 * shown state changed. showMeters and showFrames push meter peaks and animation frames. The knob
 * and header vectors are filled in table order, and refresh and headerKey index them that way.
 */
#include "editor/EditorControls.h"

#include "kit/Palette.h"
#include "plugin/Parameters.h"

#include <cmath>

namespace layout = editorlayout;

namespace
{
    // The tolerance for comparing normalised values, so that choosing the type already selected
    // sends no gesture to the host.
    constexpr float sameValue = 1.0e-6f;

    juce::String percentText (double value)
    {
        // Rounds to a whole percent, so 0.456 shows as "46 %". A knob range of 0 to 1 therefore
        // reads 0 to 100 %.
        return juce::String (juce::roundToInt (value * 100.0)) + " %";
    }
} // namespace

EditorControls::EditorControls (WRTXProcessor& p, const spark::Fonts& f, const sparkkit::KitFonts& kf, sparkkit::Finish look, SceneArt& scene,
                                juce::Component& contentComponent, Requests asked)
    : processor (p),
      fonts (f),
      kitFonts (kf),
      finish (look),
      content (contentComponent),
      requests (std::move (asked)),
      veil (scene),
      logo (scene, fonts, "WRAITHTONE EFFECT"),
      presetField (fonts),
      inputMeter (fonts, "IN"),
      outputMeter (fonts, "OUT"),
      engageKey (fonts),
      liveKey (kitFonts, finish, "Live", "LIVE", spark::palette().accent, true)
{
    veil.setName ("Veil");
    logo.setName ("Logo");
    veil.setBounds (layout::veilBounds);
    logo.setBounds (layout::logoBounds);
    // The veil and logo are added before any control, and JUCE puts each newly added child in
    // front, so every control sits above them.
    content.addAndMakeVisible (veil);
    content.addAndMakeVisible (logo);

    addKnobs();
    addHeader();
    addFooter();
}

EditorControls::~EditorControls() = default;

void EditorControls::show (juce::Component& control, juce::Rectangle<int> bounds, const char* tooltip)
{
    control.setBounds (bounds);
    if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (&control); tip != nullptr && tooltip != nullptr)
        tip->setTooltip (tooltip);
    content.addAndMakeVisible (control);
}

void EditorControls::addKnobs()
{
    auto& tree = processor.getParameterTree();
    for (const auto& place : layout::knobs)
    {
        // The knob is built from the layout's size, centre and diameter, and its bounds come from
        // its own construction; show later reuses them.
        auto knob = std::make_unique<wrtxkit::KitKnob> (kitFonts, finish, place.size, place.name(), spark::palette().accent, place.centre, place.diameter);
        knob->undoSuppress = &processor.getUndoHistory().suppress;

        auto* parameter = tree.getParameter (place.id);
        // Every id in the layout's knob table must name a parameter in the processor's tree.
        jassert (parameter != nullptr);
        // The attachment keeps the knob and the parameter in step both ways. attachments is
        // declared after knobs, so it is destroyed first and never outlives the sliders it refers
        // to.
        attachments.push_back (std::make_unique<juce::SliderParameterAttachment> (*parameter, *knob, nullptr));
        // An Alt double-click returns the knob to the parameter's default, converted from
        // normalised 0..1 into the knob's real range.
        knob->setDoubleClickReturnValue (true, static_cast<double> (parameter->convertFrom0to1 (parameter->getDefaultValue())),
                                        juce::ModifierKeys::altModifier);

        knob->valueText = percentText;
        const juce::String id (place.id);
        // The space and drift hints read the current type on every call, so their text follows a
        // type change without rebuilding the knob.
        if (id == WRTXParameterIds::haunt)
            knob->hintText = [] (double v) { return WRTXParams::hauntText (static_cast<float> (v)); };
        else if (id == WRTXParameterIds::space)
            knob->hintText = [this] (double v) { return WRTXParams::spaceText (static_cast<float> (v), processor.readSettings().type); };
        else if (id == WRTXParameterIds::whisper)
            knob->hintText = [] (double v) { return WRTXParams::whisperText (static_cast<float> (v)); };
        else if (id == WRTXParameterIds::drift)
            knob->hintText = [this] (double v) { return WRTXParams::driftText (static_cast<float> (v), processor.readSettings().type); };
        knob->texts.minLabel = place.minLabel;
        knob->texts.maxLabel = place.maxLabel;
        // The id is captured by value, so the menu callback keeps its own copy of the parameter id
        // after the loop moves on.
        knob->onMenu = [this, id] { requests.learnMenu (id); };

        // The knob's own bounds are passed back, so show only adds the tooltip and parents the
        // knob on the content.
        show (*knob, knob->getBounds(), place.tooltip);
        knobs.push_back (std::move (knob));
    }
}

void EditorControls::addHeader()
{
    for (const auto& place : layout::headerKeys)
    {
        headerKeys.push_back (std::make_unique<spark::DarkKey> (fonts, place.name, place.icon, place.label));
        // Each key's enum value is captured, so the editor learns which header key was clicked.
        headerKeys.back()->onClick = [this, key = place.key] { requests.headerKey (key); };
        show (*headerKeys.back(), place.bounds, place.tooltip);
    }
    // The field itself is passed as the anchor the editor can show the preset list against.
    presetField.onClick = [this] { requests.presetList (presetField); };
    show (presetField, layout::presetFieldBounds, layout::presetTooltip);
}

void EditorControls::addFooter()
{
    inputMeter.setName ("Input meter");
    outputMeter.setName ("Output meter");
    show (inputMeter, layout::inputMeterBounds, nullptr);
    show (outputMeter, layout::outputMeterBounds, nullptr);
    // Engage flips the bypass parameter, so a lit key means the effect is on and bypass is off.
    engageKey.onClick = [this] { toggle (WRTXParameterIds::bypass); };
    engageKey.onMenu = [this] { requests.learnMenu (WRTXParameterIds::bypass); };
    show (engageKey, layout::engageBounds, layout::engageTooltip);
    // The bypass parameter is cached for refresh. If it is null, refresh treats the effect as
    // engaged.
    bypass = processor.getParameterTree().getParameter (WRTXParameterIds::bypass);

    // One key per type name. Its index is captured for chooseType, and the layout places it, so
    // index 2 sits at x = 356 + 160 = 516.
    for (size_t i = 0; i < wrtx::parameters::typeNames.size(); ++i)
    {
        const auto name = juce::String (wrtx::parameters::typeNames[i].data(), wrtx::parameters::typeNames[i].size());
        typeKeys.push_back (std::make_unique<wrtxkit::FootKey> (kitFonts, finish, "Type " + name, name, spark::palette().accent, false));
        typeKeys.back()->onClick = [this, i] { chooseType (static_cast<int> (i)); };
        typeKeys.back()->onMenu = [this] { requests.learnMenu (WRTXParameterIds::type); };
        show (*typeKeys.back(), layout::typeKeyBounds (static_cast<int> (i)), layout::typeTooltips[i]);
    }
    liveKey.onClick = [this] { toggle (WRTXParameterIds::live); };
    liveKey.onMenu = [this] { requests.learnMenu (WRTXParameterIds::live); };
    show (liveKey, layout::liveBounds, layout::liveTooltip);
}

//==============================================================================
void EditorControls::repaintKnobs()
{
    for (auto& knob : knobs)
        knob->repaint();
}

void EditorControls::showMeters (const wrtx::MeterPeaks& meters, double seconds)
{
    inputMeter.push (meters.inputLeft, meters.inputRight, seconds);
    outputMeter.push (meters.outputLeft, meters.outputRight, seconds);
}

void EditorControls::showFrames (const PollTick::Frames& frames)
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

void EditorControls::refresh (const std::function<bool (const juce::String&)>& isLearning)
{
    using layout::HeaderKey;
    const auto slot = processor.getCurrentSlot();
    // Changes and repaints a key only when its lit state differs, so a poll with nothing new
    // repaints nothing.
    const auto setLit = [] (spark::DarkKey& key, bool lit)
    {
        if (key.lit != lit)
        {
            key.lit = lit;
            key.repaint();
        }
    };
    setLit (headerKey (HeaderKey::a), slot == WRTXProcessor::Slot::A);
    setLit (headerKey (HeaderKey::b), slot == WRTXProcessor::Slot::B);

    headerKey (HeaderKey::undo).setEnabled (processor.canUndo());
    headerKey (HeaderKey::redo).setEnabled (processor.canRedo());

    const auto user = processor.getUserPresetName();
    // A user preset name wins over the host program's name, and the tag says which one is shown.
    const auto name = user.isNotEmpty() ? user : processor.getProgramName (processor.getCurrentProgram());
    const juce::String tag (user.isNotEmpty() ? "USER" : "FACTORY");
    if (presetField.presetName != name || presetField.tag != tag)
    {
        presetField.presetName = name;
        presetField.tag = tag;
        presetField.repaint();
    }

    // A normalised bypass below 0.5 means the effect is running. 0.2 lights the key; 0.8 leaves it
    // dark.
    const auto engaged = bypass == nullptr || bypass->getValue() < 0.5f;
    if (engageKey.lit != engaged)
    {
        engageKey.lit = engaged;
        engageKey.repaint();
    }

    const auto current = processor.readSettings();
    for (size_t i = 0; i < typeKeys.size(); ++i)
        if (typeKeys[i]->getToggleState() != (current.type == static_cast<int> (i)))
            typeKeys[i]->setToggleState (current.type == static_cast<int> (i), juce::dontSendNotification);
    if (liveKey.getToggleState() != current.live)
        liveKey.setToggleState (current.live, juce::dontSendNotification);

    // An empty callback, as passed by chooseType and toggle, leaves the knobs' learn highlights as
    // they were.
    if (! isLearning)
        return;
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        // knobs and layout::knobs share their index because addKnobs built exactly one knob per
        // table entry, in order.
        const auto learning = isLearning (layout::knobs[i].id);
        if (knobs[i]->learning != learning)
        {
            knobs[i]->learning = learning;
            knobs[i]->repaint();
        }
    }
}

//==============================================================================
void EditorControls::chooseType (int index)
{
    if (auto* type = processor.getParameterTree().getParameter (WRTXParameterIds::type))
    {
        // Clamps the index to 0..lastType before converting it into the parameter's normalised
        // range.
        const auto value = type->convertTo0to1 (static_cast<float> (juce::jlimit (0, layout::lastType, index)));
        if (std::abs (value - type->getValue()) > sameValue)
        {
            // A begin and end pair around the change lets the host record the click as one
            // gesture.
            type->beginChangeGesture();
            type->setValueNotifyingHost (value);
            type->endChangeGesture();
        }
    }
    refresh ({});
}

void EditorControls::toggle (const char* parameterID)
{
    if (auto* target = processor.getParameterTree().getParameter (parameterID))
    {
        target->beginChangeGesture();
        // Flips across the midpoint: 0.3 becomes 1.0 and 0.7 becomes 0.0.
        target->setValueNotifyingHost (target->getValue() < 0.5f ? 1.0f : 0.0f);
        target->endChangeGesture();
    }
    // Refreshing at once makes the keys show the new value without waiting for the next poll.
    refresh ({});
}
