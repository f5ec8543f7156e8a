/*
 * Paints a dark header key as a rounded face, an optional outline, a centred 18-pixel icon and an
 * optional bold label, with colours from the shared palette. `lit` switches both the face and the
 * ink to the light pair. paintButton takes the label's text, font and box from layout() but passes
 * its own ink, so a disabled key's label dims even though layout() names the plain text colour.
 */
#include "kit/DarkKey.h"

#include "kit/Palette.h"

#include <algorithm>

namespace spark
{

DarkKey::DarkKey (const Fonts& f, juce::String name, Icon i, juce::String l)
    : juce::Button (name), icon (i), label (l), fonts (f)
{
    setTitle (name);
    setWantsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void DarkKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& colours = palette();
    const auto b = getLocalBounds().toFloat();
    // Insets by half a pixel so the 1-pixel outline stays inside the bounds; the max keeps a key
    // under one pixel wide or high from getting a negative size.
    const juce::Rectangle<float> area (b.getX() + 0.5f, b.getY() + 0.5f, std::max (b.getWidth() - 1.0f, 0.0f), std::max (b.getHeight() - 1.0f, 0.0f));
    constexpr float corner = 6.0f;

    auto fill = lit ? colours.text : highlighted ? colours.surfaceHover : colours.surface;
    if (down)
        fill = fill.darker (0.15f);
    // This test comes last, so disabled overrides lit, hover and press and shows the plain surface
    // at 60% opacity.
    if (! isEnabled())
        fill = colours.surface.withAlpha (0.6f);
    g.setColour (fill);
    g.fillRoundedRectangle (area, corner);

    if (! lit)
    {
        g.setColour (colours.surfaceRaised);
        g.drawRoundedRectangle (area, corner, 1.0f);
    }

    const auto ink = lit ? colours.textOnLight : colours.text.withAlpha (isEnabled() ? 1.0f : 0.35f);
    drawIcon (g, icon, juce::Rectangle<float> (18.0f, 18.0f).withCentre (area.getCentre()), ink);
    for (const auto& item : layout().texts)
        item.draw (g, ink);
}

Layout DarkKey::layout() const
{
    // A key with no label gets no text item, so icon-only keys draw just the icon.
    Layout result;
    if (label.isNotEmpty())
        result.texts.push_back ({ label, fonts.get (true, 12.0f, 0.06f), getLocalBounds().toFloat(), juce::Justification::centred,
                                  lit ? palette().textOnLight : palette().text });
    return result;
}

} // namespace spark
