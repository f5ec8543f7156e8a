#pragma once

#include <juce_graphics/juce_graphics.h>

/** The product line's wordmark as outlines: the capitals spaced out to fill their box, flattened
    into closed polygons (one per letter and one per counter), and a thin wavering band across the
    word that the editor cuts out of the letters. Written as path strings with absolute move, line
    and close commands only, coordinates to two decimals. */
class LogoOutlines
{
public:
    static constexpr const char* word = "PALEWICK";
    // The design box the editor places at (300, 52): the word is 360 units wide around x = 180.
    static constexpr float left = 10.49f, right = 349.51f, top = 20.74f, bottom = 51.26f;

    static juce::String letters (const juce::Typeface::Ptr& bold);
    static juce::String band();

    /** A header to commit beside the code that draws them. */
    static juce::String header (const juce::Typeface::Ptr& bold);
};
