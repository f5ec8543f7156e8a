#pragma once

#include "kit/KitFonts.h"
#include "kit/KitTypes.h"

#include <juce_graphics/juce_graphics.h>

namespace sparkkit
{

/** The kit's key painting: the pearl pill body, its ink, the lamp and the fitted label. */
struct Draw
{
    static void button (juce::Graphics& g, const KitFonts& fonts, Finish finish, juce::Rectangle<float> area,
                        const juce::String& text, bool on, const State& state, juce::Colour accent, bool led);
    static void keyBody (juce::Graphics& g, Finish finish, juce::Rectangle<float> area, bool on, const State& state, juce::Colour accent);
    static void pearlBody (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, bool on, const State& state,
                           juce::Colour accent, float opacity);
    static juce::Colour keyInk (Finish finish, bool on, const State& state, juce::Colour accent);

    /** Upper-cased, bold, centred in `box`; a line break makes two lines; too wide a text is
        narrowed down to 0.72 of `size`. */
    static void text (juce::Graphics& g, const KitFonts& fonts, const juce::String& text, juce::Rectangle<float> box,
                      juce::Colour colour, float size);

    /** The label's font after fitting `text` into `width`. */
    static juce::Font fittedFont (const KitFonts& fonts, const juce::String& text, float width, float size);

    /** Where the lamp sits in a key of this area, its diameter and the label's box beside it. */
    struct Lamp
    {
        juce::Point<float> centre;
        float diameter;
        juce::Rectangle<float> labelBox;
    };
    static Lamp lampFor (juce::Rectangle<float> area);
};

} // namespace sparkkit
