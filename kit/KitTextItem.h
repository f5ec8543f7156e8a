#pragma once

#include "kit/TextItem.h"

#include <vector>

namespace sparkkit
{

/** A kit text: one line in a box, optionally lifted off a busy background by a halo. */
struct TextItem : spark::TextItem
{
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
