/*
 * Draws the animated logo: a word whose glow breathes over an opaque backdrop. build renders three
 * device-resolution images for the current pixel scale: the base (scene plus a dark pool), a soft
 * accent glow made by upscaling a small silhouette, and the letters' face. frame composes base,
 * glow at level k's opacity, face and subtitle into an image that is cached per k. paint rebuilds
 * when the scale changes, then shows the frame for glowFrame drawn one to one with device pixels.
 * The cached frames are cleared on every build, so none mixes images from an old scale.
 */
#include "kit/LogoView.h"

#include "kit/LogoOutlines.h"
#include "kit/Palette.h"

#include <algorithm>
#include <cmath>

namespace motion
{

namespace
{
    constexpr int glowReduction = 6;  // the glow is drawn at a sixth of the size and scaled up
    constexpr float glowStroke = 6.0f;

    // The darker pool under the word, so the pale letters read against any part of the scene.
    constexpr float poolX = 180.0f, poolY = 43.2f, poolRadiusX = 216.0f, poolRadiusY = 44.64f;

    // The letters' face runs from here to there in design units, with the gloss on its upper part.
    constexpr float faceTop = 21.25f, faceBottom = 50.75f, glossHeight = 10.03f, wordWidth = 360.0f;

    juce::Path parse (const char* outline)
    {
        auto path = juce::Drawable::parseSVGPath (outline);
        path.setUsingNonZeroWinding (true);
        return path;
    }
}

LogoView::LogoView (const SceneArt& sceneArt, const spark::Fonts& fontSet, juce::String subtitleText)
    : scene (sceneArt), fonts (fontSet), subtitle (std::move (subtitleText)),
      letters (parse (outlines::letters)), band (parse (outlines::band))
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

juce::Point<float> LogoView::origin() const
{
    // Turns the word's design position into this view's coordinates by subtracting the view's
    // position.
    return juce::Point<float> (designX, designY) - getPosition().toFloat();
}

float LogoView::glowOpacity (int k)
{
    // Maps k, clamped, to 0..1. The opacity runs from 0.85 × 0.6 = 0.51 at frame 0 to 1.15 × 0.6 =
    // 0.69 at the last frame.
    const auto level = static_cast<float> (juce::jlimit (0, lastFrame, k)) / static_cast<float> (lastFrame);
    return juce::jlimit (0.0f, 1.0f, (0.85f + 0.3f * level) * 0.6f);
}

void LogoView::build (float scale)
{
    // Device-pixel sizes, at least 1 so the images are always valid.
    const auto w = std::max (juce::roundToInt (static_cast<float> (getWidth()) * scale), 1);
    const auto h = std::max (juce::roundToInt (static_cast<float> (getHeight()) * scale), 1);
    const auto o = origin();

    // The base is opaque RGB, as the view itself is; the glow and the face are ARGB so they can be
    // layered on it.
    base = juce::Image (juce::Image::RGB, w, h, true);
    {
        juce::Graphics g (base);
        g.addTransform (juce::AffineTransform::scale (scale));
        scene.draw (g, getPosition().toFloat());

        const juce::Point<float> centre (o.x + poolX, o.y + poolY);
        // Squashing y around the centre turns a circle of radius poolRadiusX into an ellipse
        // poolRadiusY tall.
        g.addTransform (juce::AffineTransform::scale (1.0f, poolRadiusY / poolRadiusX, centre.x, centre.y));
        // Black at 0.66 in the middle, 0.46 at 60% of the radius, transparent at the rim.
        juce::ColourGradient pool (juce::Colours::black.withAlpha (0.66f), centre, juce::Colours::transparentBlack,
                                   centre.translated (poolRadiusX, 0.0f), true);
        pool.addColour (0.6, juce::Colours::black.withAlpha (0.46f));
        g.setGradientFill (pool);
        g.fillEllipse (juce::Rectangle<float> (2.0f * poolRadiusX, 2.0f * poolRadiusX).withCentre (centre));
    }

    glow = silhouetteGlow (scale, o, w, h);

    for (auto& f : frames)
        f = {};

    face = juce::Image (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (face);
        g.addTransform (juce::AffineTransform::scale (scale));
        drawLetters (g, o);
    }
    builtScale = scale;
}

juce::Image LogoView::silhouetteGlow (float scale, juce::Point<float> o, int width, int height) const
{
    // A sixth of the size, at least 2 pixels: 1200 px wide gives 200.
    const auto smallW = std::max (juce::roundToInt (static_cast<float> (width) / glowReduction), 2);
    const auto smallH = std::max (juce::roundToInt (static_cast<float> (height) / glowReduction), 2);
    juce::Image small (juce::Image::ARGB, smallW, smallH, true);
    {
        juce::Graphics g (small);
        // Maps design units straight into the reduced image.
        g.addTransform (juce::AffineTransform::scale (scale / static_cast<float> (glowReduction)));
        auto shape = letters;
        shape.applyTransform (juce::AffineTransform::translation (o));
        const auto accent = spark::palette().accent;
        g.setColour (accent);
        g.fillPath (shape);

        // The stroke widens the silhouette beyond the letters' edges, half transparent, before the
        // upscale softens it.
        juce::Path stroke;
        juce::PathStrokeType (glowStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroke, shape);
        g.setColour (accent.withAlpha (0.55f));
        g.fillPath (stroke);
    }
    // Upscaling the small image softens its edges into the glow.
    return small.rescaled (width, height, juce::Graphics::highResamplingQuality);
}

void LogoView::drawLetters (juce::Graphics& g, juce::Point<float> o) const
{
    const juce::Graphics::ScopedSaveState saved (g);
    const auto at = juce::AffineTransform::translation (o);

    // Every letter gets the band's thin cut: clip to a box around the word minus the band.
    juce::Path clip;
    // The box minus the band: with even-odd filling, where the band overlaps the box it becomes a
    // hole.
    clip.addRectangle (o.x - 4.0f, o.y - 4.0f, wordWidth + 8.0f, 80.0f);
    clip.addPath (band, at);
    clip.setUsingNonZeroWinding (false);
    g.reduceClipRegion (clip);

    const auto fillAt = [&] (juce::Point<float> offset, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillPath (letters, at.translated (offset));
    };
    // Three offset copies lie under the face, so only their edges show around it.
    fillAt ({ 1.2f, 2.2f }, juce::Colours::black.withAlpha (0.6f));  // shadow
    fillAt ({ 0.6f, 0.9f }, juce::Colour (0xff3d6a72));               // rim
    fillAt ({ -0.4f, -0.5f }, juce::Colours::white);                  // highlight

    // A vertical gradient across the face's height in design units, offset by the origin.
    juce::ColourGradient faceFill (juce::Colour (0xfff7fdfc), 0.0f, o.y + faceTop, juce::Colour (0xffb6e9e1), 0.0f, o.y + faceBottom, false);
    faceFill.addColour (0.55, juce::Colour (0xffe3f7f4));
    g.setGradientFill (faceFill);
    g.fillPath (letters, at);

    // A gloss on the upper part of the letters.
    g.reduceClipRegion (letters, at);
    const juce::Rectangle<float> gloss (o.x, o.y + faceTop, wordWidth, glossHeight);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.5f), 0.0f, gloss.getY(),
                                             juce::Colours::transparentWhite, 0.0f, gloss.getBottom(), false));
    g.fillRect (gloss);
}

spark::Layout LogoView::layout() const
{
    constexpr float subtitleTop = 126.0f, subtitleHeight = 16.0f, subtitleSize = 12.0f, subtitleKerning = 0.18f;
    spark::Layout result;
    // The subtitle sits under the word, as wide as the word and centred; its top converts from
    // design y into view coordinates as origin() does.
    result.texts.push_back ({ subtitle.toUpperCase(), fonts.get (true, subtitleSize, subtitleKerning),
                              { origin().x, subtitleTop - static_cast<float> (getY()), wordWidth, subtitleHeight },
                              juce::Justification::centred, spark::palette().text.withAlpha (0.7f) });
    return result;
}

juce::Image LogoView::frame (int k)
{
    // Any k is clamped into the frames' range before indexing.
    k = juce::jlimit (0, lastFrame, k);
    auto& cached = frames[static_cast<size_t> (k)];
    if (cached.isValid())
        return cached;

    cached = base.createCopy();
    juce::Graphics g (cached);
    // The glow goes under the face and at level k's opacity; the face is drawn fully opaque.
    g.setOpacity (glowOpacity (k));
    g.drawImageAt (glow, 0, 0);
    g.setOpacity (1.0f);
    g.drawImageAt (face, 0, 0);
    // The texts are laid out in logical units, while the frame holds device pixels.
    g.addTransform (juce::AffineTransform::scale (builtScale));
    for (const auto& text : layout().texts)
        text.draw (g);
    return cached;
}

void LogoView::paint (juce::Graphics& g)
{
    const auto scale = SceneArt::pixelScale (g);
    // Also builds on the first paint, when no base exists yet.
    if (! base.isValid() || SceneArt::differs (scale, builtScale))
        build (scale);

    const juce::Graphics::ScopedSaveState saved (g);
    // The frame already holds device pixels and is drawn one to one, so low quality resampling is
    // enough.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (frame (glowFrame), juce::AffineTransform::scale (1.0f / builtScale));
}

} // namespace motion
