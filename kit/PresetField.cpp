/*
 * Draws the header's preset button as a rounded box with the upper-cased preset name on the left
 * and the upper-cased tag on the right. The tag's measured width is reserved first, so the name
 * never runs under it. paintButton asks layout for the two text items on every paint, so changing
 * presetName or tag only needs a repaint.
 */
#include "kit/PresetField.h"

#include "kit/Palette.h"

#include <algorithm>

namespace spark
{

PresetField::PresetField (const Fonts& f) : juce::Button ("Preset"), fonts (f)
{
    setTitle ("Preset");
    setWantsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PresetField::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& colours = palette();
    const auto b = getLocalBounds().toFloat();
    // Inset by half a pixel so the one-pixel outline lands on whole pixels, and clamped so a
    // zero-size button never gives a negative area.
    const juce::Rectangle<float> area (b.getX() + 0.5f, b.getY() + 0.5f, std::max (b.getWidth() - 1.0f, 0.0f), std::max (b.getHeight() - 1.0f, 0.0f));
    g.setColour (down ? colours.surface.darker (0.15f) : highlighted ? colours.surfaceHover : colours.surface);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (colours.surfaceRaised);
    g.drawRoundedRectangle (area, 6.0f, 1.0f);

    // A long name is squeezed a little, then cut, rather than running under the tag.
    for (const auto& item : layout().texts)
    {
        g.setFont (item.font);
        g.setColour (item.colour);
        g.drawFittedText (item.text, item.area.toNearestInt(), item.justification, 1, 0.8f);
    }
}

Layout PresetField::layout() const
{
    const auto b = getLocalBounds().toFloat();
    const auto tagFont = fonts.get (true, 9.0f, 0.18f);
    const auto upperTag = tag.toUpperCase();
    const auto tw = tagFont.getStringWidthFloat (upperTag);

    Layout result;
    // The name box starts 12 px in and stops tw + 30 short of the width left after that inset: for
    // a 200 px button and a 40 px tag it is 188 - 70 = 118 px wide, and never negative.
    result.texts.push_back ({ presetName.toUpperCase(), fonts.get (true, 13.0f, 0.06f),
                              { b.getX() + 12.0f, b.getY(), std::max (std::max (b.getWidth() - 12.0f, 0.0f) - (tw + 30.0f), 0.0f), b.getHeight() },
                              juce::Justification::centredLeft, palette().text });
    // Four pixels wider than the measured text, and right-aligned 12 px from the right edge.
    const auto tagWidth = std::max (tw + 4.0f, 0.0f);
    result.texts.push_back ({ upperTag, tagFont, { b.getRight() - 12.0f - tagWidth, b.getY(), tagWidth, b.getHeight() },
                              juce::Justification::centredRight, palette().textDim });
    return result;
}

} // namespace spark
