#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace spark
{

/** One line of text in a box: what a header control, the meter or the logo lays out. */
struct TextItem
{
    juce::String text;
    juce::Font font;
    juce::Rectangle<float> area;
    juce::Justification justification { juce::Justification::centred };
    juce::Colour colour;

    /** One line into the box, no ellipsis, in the item's colour or the owner's. */
    void draw (juce::Graphics& g) const { draw (g, colour); }
    void draw (juce::Graphics& g, juce::Colour ink) const
    {
        g.setFont (font);
        g.setColour (ink);
        g.drawText (text, area, justification, false);
    }
};

/** A control's texts in drawing order, built fresh from its size and state on every call. */
struct Layout
{
    std::vector<TextItem> texts;
};

} // namespace spark
