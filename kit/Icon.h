#pragma once

#include <juce_graphics/juce_graphics.h>

namespace spark
{

/** The header's icon set. */
enum class Icon
{
    none = 0,
    menu = 1,
    save = 2,
    previous = 3,
    next = 4,
    undo = 5,
    redo = 6,
    settings = 7,
    help = 8,
    power = 9
};

/** Draws `icon` centred in `box`, designed on an 18-unit grid that scales with the box. */
void drawIcon (juce::Graphics& g, Icon icon, juce::Rectangle<float> box, juce::Colour colour);

} // namespace spark
