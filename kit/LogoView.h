#pragma once

#include "kit/Fonts.h"
#include "kit/SceneArt.h"
#include "kit/TextItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace motion
{

/** The product line's wordmark over the scene: pearly letters cut by a thin band, a blurred mint
    glow behind them that grows with the output (nine frames), and the product's name beneath. The
    layers are made for the screen's pixel scale and each frame is composed once, so an animation
    step is one blit. Message thread only. */
class LogoView : public juce::Component
{
public:
    static constexpr int frameCount = 9;
    static constexpr int lastFrame = frameCount - 1;
    /** Where the letters' design space starts, in editor coordinates. */
    static constexpr float designX = 300.0f, designY = 52.0f;

    LogoView (const SceneArt& scene, const spark::Fonts& fonts, juce::String subtitle);

    void paint (juce::Graphics& g) override;
    void build (float scale);

    /** The letters' silhouette in the accent, drawn small and resampled up: a blur for nothing. */
    juce::Image silhouetteGlow (float scale, juce::Point<float> origin, int width, int height) const;

    /** The letters (cut by the band) with their shadow, rim, highlight, face and gloss. */
    void drawLetters (juce::Graphics& g, juce::Point<float> origin) const;

    spark::Layout layout() const;

    /** The glow layer's opacity in frame k: 0.51 at 0 to 0.69 at 8. */
    static float glowOpacity (int k);

    /** Frame k (clamped to 0..8), made on first use. */
    juce::Image frame (int k);

    const juce::Path& letterOutlines() const noexcept { return letters; }
    const juce::Path& bandOutline() const noexcept { return band; }
    float builtFor() const noexcept { return builtScale; }

    /** The frame to paint, set by the editor, which repaints the view when it changes. */
    int glowFrame = 0;

private:
    juce::Point<float> origin() const;

    const SceneArt& scene;
    const spark::Fonts& fonts;
    const juce::String subtitle;
    juce::Path letters;
    juce::Path band;
    juce::Image base, glow, face;
    std::array<juce::Image, frameCount> frames;
    float builtScale = -1.0f;
};

} // namespace motion
