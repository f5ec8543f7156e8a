#pragma once

#include <juce_graphics/juce_graphics.h>

namespace sparkkit
{

/** The kit's text colours. */
struct Inks
{
    juce::Colour main { 0xfff4f4f5 };   // knob names and other primary texts
    juce::Colour quiet { 0xffa7a9b0 };  // hints and range labels
    juce::Colour off { 0xff6c6e76 };    // texts, arcs and pointers of disabled controls
};

const Inks& inks();

} // namespace sparkkit
