#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace sparkkit
{

/** A kit text: one line in a box, optionally lifted off a busy background by a halo. */
struct TextItem
{
    juce::String text;
    juce::Font font;
    juce::Rectangle<float> area;
    juce::Justification justification { juce::Justification::centred };
    juce::Colour colour;
    bool halo = false;
    juce::Colour haloColour { juce::Colours::black.withAlpha (0.42f) };

    /** The halo is the text drawn five times a pixel or so off, then the text itself on top. */
    void draw (juce::Graphics& g) const;
};

struct Layout
{
    std::vector<TextItem> texts;
};

} // namespace sparkkit
