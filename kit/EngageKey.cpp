/*
 * Draws the footer's engage control: a 34-pixel disc pinned 2 pixels from the right edge and
 * centred vertically, holding the power icon, with the word ENGAGE right-aligned in the space to
 * its left. disc() is the one source of the disc's place, used by both paintButton and hitTest. A
 * popup-menu click calls onMenu instead of pressing the button.
 */
#include "kit/EngageKey.h"

#include "kit/Icon.h"
#include "kit/Palette.h"

namespace spark
{

EngageKey::EngageKey (const Fonts& f) : juce::Button ("Engage"), fonts (f)
{
    setTitle ("Engage");
    setWantsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::Rectangle<float> EngageKey::disc() const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // For a 120 × 40 key the disc spans x 84–118 and y 3–37.
    return { w - 36.0f, h / 2.0f - 17.0f, 34.0f, 34.0f };
}

void EngageKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& colours = palette();
    const auto b = disc();
    const auto icon = juce::Rectangle<float> (18.0f, 18.0f).withCentre (b.getCentre());
    if (lit)
    {
        g.setColour (down ? colours.text.darker (0.15f) : colours.text);
        g.fillEllipse (b);
        drawIcon (g, Icon::power, icon, colours.textOnLight);
    }
    else
    {
        g.setColour (highlighted ? colours.surfaceHover : colours.surface);
        g.fillEllipse (b);
        g.setColour (colours.surfaceRaised.brighter (0.3f));
        g.drawEllipse (b.reduced (0.5f), 1.0f);
        drawIcon (g, Icon::power, icon, colours.textDim);
    }
    for (const auto& item : layout().texts)
        item.draw (g);
}

// The test uses a rectangle, so clicks in its corners just beyond the round edge still count.
bool EngageKey::hitTest (int x, int y)
{
    // The disc grown by 4 on every side.
    return disc().expanded (4.0f).contains (static_cast<float> (x), static_cast<float> (y));
}

void EngageKey::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        if (onMenu)
            onMenu();
        return;
    }
    // Every other click goes through Button's normal press handling.
    juce::Button::mouseDown (e);
}

Layout EngageKey::layout() const
{
    Layout result;
    // The word's box ends 50 pixels from the right, which clears the 36 pixels the disc takes plus
    // a gap.
    result.texts.push_back ({ "ENGAGE", fonts.get (true, 11.0f, 0.16f),
                              { 0.0f, 0.0f, static_cast<float> (getWidth()) - 50.0f, static_cast<float> (getHeight()) },
                              juce::Justification::centredRight, palette().text });
    return result;
}

} // namespace spark
