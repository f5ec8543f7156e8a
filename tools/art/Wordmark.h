#pragma once

#include <juce_graphics/juce_graphics.h>

/** The maker's wordmark: "ORVELWORKS" in white bold capitals, widely spaced, on transparency,
    filling a 987 x 101 image. */
class Wordmark
{
public:
    static constexpr int width = 987;
    static constexpr int height = 101;

    static juce::Image paint (juce::Typeface::Ptr bold);
};
