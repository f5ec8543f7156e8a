/*
 * Paints a kit key by packing hover, press and disabled into a State and handing it to
 * Draw::button, with the toggle state as "on".
 */
#include "kit/Key.h"

#include "kit/Draw.h"

#include <algorithm>

namespace sparkkit
{

Key::Key (const KitFonts& f, Finish fin, juce::String label, juce::Colour a, bool lamp)
    : juce::Button (label), led (lamp), fonts (f), finish (fin), accent (a)
{
    setButtonText (label);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Key::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    State state;
    state.hover = highlighted;
    state.down = down;
    state.disabled = ! isEnabled();
    const auto b = getLocalBounds().toFloat();
    // Inset half a pixel at the sides and a full pixel top and bottom, leaving room for the shadow
    // pearlBody draws outside the face.
    const juce::Rectangle<float> area (b.getX() + 0.5f, b.getY() + 1.0f, std::max (b.getWidth() - 1.0f, 0.0f), std::max (b.getHeight() - 2.0f, 0.0f));
    Draw::button (g, fonts, finish, area, getButtonText(), getToggleState(), state, accent, led);
}

} // namespace sparkkit
