#pragma once

#include "kit/KitTypes.h"

#include <juce_graphics/juce_graphics.h>

namespace sparkkit
{

/** Paints a knob's dial. The heavy part (groove, drop shadow, pearl cap and sheen) is painted once
    into an image at the screen's pixel scale and reused; only the value arc, the pointer and the
    rings are drawn on each paint. Message thread only. */
class KnobPainter
{
public:
    KnobPainter (Finish finish, KnobSize size, juce::Colour accent);

    void draw (juce::Graphics& g, juce::Point<float> centre, float diameter, float proportion, const State& state);

    /** The ink for text written on the cap. */
    juce::Colour insideInk() const;

    static constexpr float startAngle = juce::MathConstants<float>::pi * 1.25f;  // lower left
    static constexpr float endAngle = juce::MathConstants<float>::pi * 2.75f;    // lower right

    /** How many times the static dial has been painted into its image (once per scale and size). */
    int cacheBuilds() const noexcept { return builds; }

private:
    void ensureCache (float pixelScale, float diameter);
    void paintBase (juce::Graphics& g, juce::Point<float> centre, float diameter) const;
    void paintSheen (juce::Graphics& g, juce::Point<float> centre, float capRadius) const;

    Finish finish;
    KnobSize size;
    juce::Colour accent;

    juce::Image cache;
    float cachedScale = 0.0f;
    float cachedDiameter = 0.0f;
    Finish cachedFinish = Finish::Pearl;
    int builds = 0;
};

} // namespace sparkkit
