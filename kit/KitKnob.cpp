/*
 * Places a kit knob from its dial's centre and diameter: it sets the component's bounds, then
 * gives the base Knob the dial's place in local coordinates. Small knobs get their own bounds and
 * a layout with the name above the dial and the value below, while other sizes use the base
 * class's. A wheel step that comes within wheelBurstMilliseconds of the previous one runs with
 * undoSuppress raised.
 */
#include "kit/KitKnob.h"

#include "kit/Palette.h"

#include <cmath>

namespace wrtxkit
{

KitKnob::KitKnob (const sparkkit::KitFonts& f, sparkkit::Finish fin, sparkkit::KnobSize s, juce::String name,
                  juce::Colour a, juce::Point<float> at, float across, Clock c)
    : sparkkit::Knob (f, fin, s, name, a),
      clock (c ? std::move (c) : Clock ([] { return juce::Time::getMillisecondCounterHiRes(); }))
{
    juce::Rectangle<int> bounds;
    if (s == sparkkit::KnobSize::Small)
    {
        // At (100, 100) with across 40: left = 60, top = 64, right = 140, bottom = 137, so the
        // knob is 80 × 73 and the dial's local centre is (40, 36).
        const auto left = std::floor (at.x - (across + 40.0f) / 2.0f);
        const auto top = std::floor (at.y - (16.0f + across / 2.0f));
        const auto right = std::ceil (left + across + 40.0f);
        const auto bottom = std::ceil (top + across + 33.0f);
        bounds = juce::Rectangle<float> (left, top, right - left, bottom - top).toNearestInt();
    }
    else
    {
        bounds = boundsFor (s, at, across);
    }
    setBounds (bounds);
    // The dial's centre is made local by subtracting the bounds' position.
    setDial (at - bounds.getPosition().toFloat(), across);
}

sparkkit::Layout KitKnob::layout() const
{
    return size == sparkkit::KnobSize::Small ? smallLayout() : sparkkit::Knob::layout();
}

sparkkit::Layout KitKnob::smallLayout() const
{
    const auto c = dialCentre();
    const auto r = dialDiameter() / 2.0f;
    const auto& colours = spark::palette();
    const auto disabled = ! isEnabled();

    sparkkit::Layout result;
    const auto name = texts.name.toUpperCase();
    if (name.isNotEmpty())
        result.texts.push_back ({ name, fonts.get (true, 11.0f, 0.16f), { c.x - 40.0f, c.y - r - 15.0f, 80.0f, 14.0f },
                                  juce::Justification::centred, disabled ? colours.textDim : colours.text, false });
    // With no valueText callback the value line is left out.
    const auto value = (valueText ? valueText (getValue()) : juce::String()).toUpperCase();
    if (value.isNotEmpty())
        result.texts.push_back ({ value, fonts.get (false, 10.0f, 0.10f), { c.x - 40.0f, c.y + r + 3.0f, 80.0f, 13.0f },
                                  juce::Justification::centred, colours.textDim, false });
    return result;
}

void KitKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto now = clock();
    const auto previous = lastWheelStep;
    // The time is recorded before the check, so each step is measured from the previous step and a
    // steady stream keeps one burst going.
    lastWheelStep = now;

    // With no undoSuppress counter, every step goes straight to the base class.
    if (undoSuppress != nullptr && now - previous < wheelBurstMilliseconds)
    {
        // A step inside a burst: the burst's first step already made the undo checkpoint.
        ++*undoSuppress;
        sparkkit::Knob::mouseWheelMove (e, wheel);
        --*undoSuppress;
        return;
    }
    sparkkit::Knob::mouseWheelMove (e, wheel);
}

} // namespace wrtxkit
