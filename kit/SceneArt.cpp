/*
 * Builds and paints the backdrop scene. build renders one image at the device pixel scale from the
 * embedded 1x or 2x picture, or a gradient when neither exists, and then paints the shade discs
 * over it. draw rebuilds that image only when the context's scale moves past the tolerance, then
 * blits it. pictureAt and pixelScale are shared with the views painted over the scene, so their
 * images line up with it.
 */
#include "kit/SceneArt.h"

#include "kit/Palette.h"
#include "kit/Resources.h"

#include <algorithm>
#include <cmath>

SceneArt::SceneArt() : scene1x (image ("scene@1x.jpg")), scene2x (image ("scene@2x.jpg")) {}

juce::Image SceneArt::image (const juce::String& name)
{
    int size = 0;
    const auto* data = spark::resource (name.toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageCache::getFromMemory (data, size);
}

float SceneArt::pixelScale (juce::Graphics& g)
{
    // The floor keeps 1 / scale finite and keeps the image sizes computed from the scale above
    // zero.
    return std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
}

juce::Image SceneArt::pictureAt (const juce::Image& oneX, const juce::Image& twoX, float scale, int w, int h)
{
    // A version whose scale matches is returned as it is. Otherwise a scale above 1 resamples the
    // 2x picture (at 1.5, to 1440 x 756), and the 1x picture is used only when there is no 2x or
    // the scale is 1 or below.
    if (oneX.isValid() && std::abs (scale - 1.0f) < scaleTolerance)
        return oneX;
    if (twoX.isValid() && std::abs (scale - 2.0f) < scaleTolerance)
        return twoX;
    if (twoX.isValid() && (scale > 1.0f || ! oneX.isValid()))
        return twoX.rescaled (w, h, juce::Graphics::highResamplingQuality);
    if (oneX.isValid())
        return oneX.rescaled (w, h, juce::Graphics::highResamplingQuality);
    return {};
}

void SceneArt::build (float scale) const
{
    // The scene in device pixels: 1200 x 630 at scale 1.25, and never below 1 x 1.
    const auto w = std::max (juce::roundToInt (static_cast<float> (width) * scale), 1);
    const auto h = std::max (juce::roundToInt (static_cast<float> (height) * scale), 1);
    const auto source = pictureAt (scene1x, scene2x, scale, w, h);

    built = juce::Image (juce::Image::RGB, w, h, true);
    juce::Graphics g (built);
    if (source.isValid())
        g.drawImageAt (source, 0, 0);
    // The picture is drawn before the transform, so it is copied pixel for pixel; everything after
    // this is given in logical scene coordinates.
    g.addTransform (juce::AffineTransform::scale (scale));

    if (! source.isValid())
    {
        // No picture embedded: a dark mint-tinted night, lighter where the veil stands.
        const auto glow = spark::palette().accent.interpolatedWith (juce::Colour (0xff0b0a12), 0.72f);
        g.setGradientFill (juce::ColourGradient (glow, 480.0f, 150.0f, juce::Colour (0xff050409), 0.0f, 504.0f, true));
        g.fillRect (0, 0, width, height);
    }

    for (const auto& shade : shades)
    {
        // Shade centres are in editor coordinates, so the scene's top offset is subtracted to
        // bring them into the scene's space.
        const juce::Point<float> centre (shade.x, shade.y - top);
        juce::ColourGradient dark (juce::Colours::black.withAlpha (0.45f), centre, juce::Colours::transparentBlack,
                                   centre.translated (shade.radius, 0.0f), true);
        // Black at 45 % in the centre, easing to 25 % at 60 % of the radius and to clear at the
        // rim.
        dark.addColour (0.6, juce::Colours::black.withAlpha (0.25f));
        g.setGradientFill (dark);
        g.fillEllipse (juce::Rectangle<float> (2.0f * shade.radius, 2.0f * shade.radius).withCentre (centre));
    }
    // Recorded so that draw can tell when the scale has changed.
    builtScale = scale;
}

void SceneArt::draw (juce::Graphics& g, juce::Point<float> origin) const
{
    const auto scale = pixelScale (g);
    // Built lazily on the first paint, and again whenever the context's scale differs from the
    // built one by more than 0.001.
    if (! built.isValid() || differs (scale, builtScale))
        build (scale);

    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // Scaling by 1 / builtScale cancels the device scale, so each image pixel maps to one device
    // pixel; the translation shifts the scene by the view's origin and moves it down by its
    // 40-point top.
    g.drawImageTransformed (built, juce::AffineTransform::scale (1.0f / builtScale).translated (-origin.x, top - origin.y));
}
