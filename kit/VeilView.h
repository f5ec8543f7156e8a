#pragma once

#include "kit/SceneArt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace motion
{

/** The veil over the chapel's doorway: the scene behind it lit up by the swell (twelve frames,
    from the dark scene to the lit one overdriven by a fifth) with a soft mint glow breathing with
    the output (eleven overlays). Everything is made for the screen's pixel scale and cached, a
    frame the first time its number is painted, so an animation step is one blit. Message thread
    only. */
class VeilView : public juce::Component
{
public:
    static constexpr int frameCount = 12;
    static constexpr int lastFrame = frameCount - 1;

    explicit VeilView (const SceneArt& scene);

    void paint (juce::Graphics& g) override;

    /** Makes the base image, the delta planes and the glows for a pixel scale. */
    void build (float scale);

    /** Frame n (clamped to 0..11): the base with the light added by n / 11, overdriven up to 20 %
        and faded out over 30 pixels next to the edges. */
    juce::Image frame (int n);

    /** Glow overlay k (1..11), or a null image. */
    const juce::Image& glow (int k) const;
    juce::Point<int> glowPosition() const noexcept { return glowOrigin; }

    bool hasLight() const noexcept { return ! deltaRed.empty(); }
    float builtFor() const noexcept { return builtScale; }

    /** The frame numbers to paint, set by the editor, which repaints the view when one changes. */
    int veilFrame = 0;
    int glowFrame = 0;

    /** The glow: an ellipse this size around this editor point. */
    static constexpr float glowWidth = 112.0f, glowHeight = 192.0f;
    static constexpr float glowCentreX = 505.3f, glowCentreY = 244.9f;
    /** The light fades in over this many logical pixels from the view's edges. */
    static constexpr float edgeRamp = 30.0f;
    /** How far past the lit picture the last frame drives the light. */
    static constexpr float overdrive = 0.2f;

private:
    void buildGlows (float scale);

    const SceneArt& scene;
    juce::Image lit1x, lit2x;
    juce::Image base;
    std::array<juce::Image, frameCount> frames;
    std::array<juce::Image, frameCount> glows;
    juce::Point<int> glowOrigin;
    std::vector<float> deltaRed, deltaGreen, deltaBlue;
    int deltaWidth = 0, deltaHeight = 0;
    float builtScale = -1.0f;
};

} // namespace motion
