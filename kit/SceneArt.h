#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <vector>

/** The painted night behind the controls, between the header and the footer (960 x 504 at editor
    point 0, 40), with soft dark discs under the knobs so their labels read. Rendered once for the
    screen's pixel scale from the embedded 1x or 2x picture and then only copied: one image pixel
    per device pixel, never resampled while painting. Message thread only. */
class SceneArt
{
public:
    struct Shade
    {
        float x, y, radius;  // editor coordinates
    };

    static constexpr int width = 960;
    static constexpr int height = 504;
    static constexpr float top = 40.0f;  // the scene's top edge in the editor

    SceneArt();

    /** The decoded embedded picture of that file name, or a null image. */
    static juce::Image image (const juce::String& name);

    /** Draws the scene so that its point (0, 0) lands at (-origin.x, 40 - origin.y): a view at
        `origin` in the editor passes its position to paint what lies behind it. */
    void draw (juce::Graphics& g, juce::Point<float> origin) const;

    /** Renders the scene for a pixel scale (the images are copied at exactly 1 and 2). */
    void build (float scale) const;

    /** The device pixels per logical pixel a context paints at (at least 0.25): what the scene
        and the views over it build their images for. */
    static float pixelScale (juce::Graphics& g);

    /** Whether images made for `built` must be made again for `scale`. */
    static bool differs (float scale, float built) noexcept { return std::abs (scale - built) > scaleTolerance; }

    /** A picture of the scene's size at a pixel scale from its 1x and 2x versions: the version
        itself at exactly 1 or 2, otherwise the better one resampled to w x h; null with neither. */
    static juce::Image pictureAt (const juce::Image& oneX, const juce::Image& twoX, float scale, int w, int h);

    static constexpr float scaleTolerance = 0.001f;

    std::vector<Shade> shades;

    juce::Image scene1x;
    juce::Image scene2x;

    float builtFor() const noexcept { return builtScale; }
    const juce::Image& builtImage() const noexcept { return built; }

private:
    mutable juce::Image built;
    mutable float builtScale = -1.0f;
};
