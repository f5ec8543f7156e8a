/*
 * Turns a JUCE slider into the kit's rotary control. The dial's centre and diameter, set by
 * setDial or defaulting to the component's centre, drive painting, hit testing and the text layout
 * alike. Each paint hands the value's proportion and the interaction State to the KnobPainter,
 * then draws the texts that knobLayout places from the formatted texts. A menu click is kept apart
 * from value gestures by the menuClick flag, which mouseDown sets and mouseUp clears, so the
 * slider never sees that press or its drag.
 */
#include "kit/Knob.h"

#include "kit/KnobLayout.h"

#include <cmath>

namespace sparkkit
{

namespace
{
    // Pixels of drag that sweep the whole range; smaller dials need less travel.
    int dragSensitivity (KnobSize size)
    {
        switch (size)
        {
            case KnobSize::Medium: return 220;
            case KnobSize::Small: return 160;
            case KnobSize::Large: break;
        }
        // Large, and any value outside the cases, gets the longest travel.
        return 260;
    }

    // How far outside the dial's edge a click still takes it: an easy target without stealing
    // clicks meant for the labels' neighbours.
    constexpr float hitSlack = 4.0f;
}

Knob::Knob (const KitFonts& f, Finish fin, KnobSize s, juce::String name, juce::Colour a)
    : fonts (f), finish (fin), size (s), accent (a), painter (fin, s, a)
{
    texts.name = name;
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The slider's rotary angles are the painter's, so the arc, the pointer and mouse dragging all
    // agree; the last argument stops the dial at its ends rather than wrapping.
    setRotaryParameters (KnobPainter::startAngle, KnobPainter::endAngle, true);
    setMouseDragSensitivity (dragSensitivity (s));
    setVelocityModeParameters (1.0, 1, 0.0, false);
    setPopupDisplayEnabled (false, false, nullptr);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setName (name);
    setTitle (name);
    setWantsKeyboardFocus (true);
}

// Each side adds a fixed margin to the dial's box for the texts. Large at centre (100, 100) with
// diameter 80: left 20, right 180, top 32, bottom 186, giving {20, 32, 160, 154}. Small leaves 54
// px left and 62 px right of the dial and only 1 px above and below.
juce::Rectangle<int> Knob::boundsFor (KnobSize size, juce::Point<float> c, float diameter)
{
    const auto r = diameter / 2.0f;
    float left, right, top, bottom;
    if (size == KnobSize::Small)
    {
        left = c.x - r - 54.0f;
        right = left + diameter + 116.0f;
        top = c.y - r - 1.0f;
        bottom = top + diameter + 2.0f;
    }
    else
    {
        const auto large = size == KnobSize::Large;
        left = c.x - r - 40.0f;
        right = c.x + r + 40.0f;
        top = c.y - r - (large ? 28.0f : 23.0f);
        bottom = c.y + r + (large ? 46.0f : 22.0f);
    }
    // Flooring the start and ceiling the end makes the integer box contain the whole fractional
    // one.
    const auto x = static_cast<int> (std::floor (left));
    const auto y = static_cast<int> (std::floor (top));
    return { x, y, static_cast<int> (std::ceil (right)) - x, static_cast<int> (std::ceil (bottom)) - y };
}

void Knob::setDial (juce::Point<float> c, float d)
{
    centre = c;
    // Once set, the explicit centre wins over the component's centre for good.
    centreSet = true;
    diameter = d;
    repaint();
}

juce::Point<float> Knob::dialCentre() const
{
    return centreSet ? centre : getLocalBounds().toFloat().getCentre();
}

State Knob::state() const
{
    State s;
    // A menu click shows neither hover nor pressed, since it does not move the value.
    s.hover = isMouseOverOrDragging() && ! menuClick;
    s.down = isMouseButtonDown() && ! menuClick;
    s.disabled = ! isEnabled();
    // The focus ring shows only while the mouse is elsewhere, so hovering and focus are not both
    // drawn.
    s.focus = hasKeyboardFocus (true) && ! isMouseOver();
    s.learning = learning;
    return s;
}

KnobTexts Knob::currentTexts() const
{
    // Works on a copy, so the formatters never overwrite the stored texts.
    auto t = texts;
    if (valueText)
        t.value = valueText (getValue());
    if (hintText)
        t.hint = hintText (getValue());
    return t;
}

Layout Knob::layout() const
{
    return knobLayout (fonts, finish, size, dialCentre(), diameter, currentTexts(), state(), accent, painter.insideInk());
}

void Knob::paint (juce::Graphics& g)
{
    const auto range = getMaximum() - getMinimum();
    // An empty or inverted range paints as the minimum instead of dividing by zero.
    const auto proportion = range > 0.0 ? (getValue() - getMinimum()) / range : 0.0;
    painter.draw (g, dialCentre(), diameter, static_cast<float> (proportion), state());
    for (const auto& item : layout().texts)
        item.draw (g);
}

bool Knob::hitTest (int x, int y)
{
    // Only a disc of the dial's radius plus the slack catches the mouse; the labels' area passes
    // clicks through.
    return juce::Point<float> (static_cast<float> (x), static_cast<float> (y)).getDistanceFrom (dialCentre()) <= diameter / 2.0f + hitSlack;
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    // The menu press is not forwarded, so the value stays where it was.
    if (e.mods.isPopupMenu())
    {
        menuClick = true;
        repaint();
        if (onMenu)
            onMenu();
        return;
    }
    // Cleared here as well, so a normal press always reaches the slider.
    menuClick = false;
    juce::Slider::mouseDown (e);
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (! menuClick)
        juce::Slider::mouseDrag (e);
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    if (! menuClick)
        juce::Slider::mouseUp (e);
    // Cleared after the slider test, so the release of a menu click is swallowed too.
    menuClick = false;
    repaint();
}

void Knob::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    // Hover changes the State that the painter and the layout draw.
    repaint();
}

void Knob::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    repaint();
}

void Knob::focusGained (FocusChangeType cause)
{
    juce::Slider::focusGained (cause);
    repaint();
}

void Knob::focusLost (FocusChangeType cause)
{
    juce::Slider::focusLost (cause);
    repaint();
}

void Knob::valueChanged()
{
    // The arc, the pointer and the formatted value all depend on the value.
    repaint();
}

} // namespace sparkkit
