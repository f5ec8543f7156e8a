/*
 * Renders the lit-veil animation for one view placed over the scene. build snapshots the part of
 * the scene behind the view into a base image at the device scale. It also stores the per-pixel
 * red, green and blue differences between the lit and dark pictures over the view's area, then
 * buildGlows makes the glow overlays. frame adds a weighted share of those differences to a copy
 * of the base and caches the result by frame number. paint blits the chosen frame and glow, and a
 * change of pixel scale discards every cache through build.
 */
#include "kit/VeilView.h"

#include "kit/Palette.h"

#include <algorithm>
#include <cmath>

namespace motion
{

namespace
{
    // A cubic ease from 0 to 1 with flat ends, meant for inputs already clamped to 0..1.
    float smoothstep (float e) { return e * e * (3.0f - 2.0f * e); }
}

VeilView::VeilView (const SceneArt& sceneArt)
    : scene (sceneArt), lit1x (SceneArt::image ("lit@1x.jpg")), lit2x (SceneArt::image ("lit@2x.jpg"))
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

void VeilView::build (float scale)
{
    // The view's size in device pixels, at least 1 x 1.
    const auto w = std::max (juce::roundToInt (static_cast<float> (getWidth()) * scale), 1);
    const auto h = std::max (juce::roundToInt (static_cast<float> (getHeight()) * scale), 1);

    base = juce::Image (juce::Image::RGB, w, h, true);
    {
        juce::Graphics g (base);
        g.addTransform (juce::AffineTransform::scale (scale));
        // Using the view's own position as the origin captures exactly the part of the scene that
        // lies behind this view.
        scene.draw (g, getPosition().toFloat());
    }
    // Every cached frame came from the previous base, so all are dropped; frame 0 is the base
    // itself, unlit.
    for (auto& f : frames)
        f = {};
    frames[0] = base;
    deltaRed.clear();
    deltaGreen.clear();
    deltaBlue.clear();
    // Empty planes mean there is no light, and frame then returns the base for any number.
    deltaWidth = deltaHeight = 0;
    builtScale = scale;

    const auto sceneW = std::max (juce::roundToInt (static_cast<float> (SceneArt::width) * scale), 1);
    const auto sceneH = std::max (juce::roundToInt (static_cast<float> (SceneArt::height) * scale), 1);
    const auto dark = SceneArt::pictureAt (scene.scene1x, scene.scene2x, scale, sceneW, sceneH);
    const auto lit = SceneArt::pictureAt (lit1x, lit2x, scale, sceneW, sceneH);
    if (dark.isValid() && lit.isValid())
    {
        // The view's rectangle in the scene's device pixels, with y measured from the scene's top
        // edge at 40, trimmed to both pictures so the pixel reads stay inside them.
        const auto cut = juce::Rectangle<int> (juce::roundToInt (static_cast<float> (getX()) * scale),
                                               juce::roundToInt ((static_cast<float> (getY()) - SceneArt::top) * scale), w, h)
                             .getIntersection (dark.getBounds())
                             .getIntersection (lit.getBounds());
        if (! cut.isEmpty())
        {
            deltaWidth = cut.getWidth();
            deltaHeight = cut.getHeight();
            // Three row-major float planes of the cut's size: a 200 x 400 device-pixel cut gives
            // 80000 entries in each.
            const auto size = static_cast<size_t> (deltaWidth * deltaHeight);
            deltaRed.resize (size);
            deltaGreen.resize (size);
            deltaBlue.resize (size);
            const juce::Image::BitmapData darkPixels (dark, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData litPixels (lit, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < deltaHeight; ++y)
                for (int x = 0; x < deltaWidth; ++x)
                {
                    const auto a = darkPixels.getPixelColour (cut.getX() + x, cut.getY() + y);
                    const auto b = litPixels.getPixelColour (cut.getX() + x, cut.getY() + y);
                    const auto i = static_cast<size_t> (y * deltaWidth + x);
                    // A signed difference, lit minus dark, in the range -255..255 per channel; a
                    // frame adds a fraction of it to the base.
                    deltaRed[i] = static_cast<float> (b.getRed()) - static_cast<float> (a.getRed());
                    deltaGreen[i] = static_cast<float> (b.getGreen()) - static_cast<float> (a.getGreen());
                    deltaBlue[i] = static_cast<float> (b.getBlue()) - static_cast<float> (a.getBlue());
                }
        }
    }

    // buildGlows reads base's bounds, so it has to run after base is made.
    buildGlows (scale);
}

void VeilView::buildGlows (float scale)
{
    // Every overlay is reset; index 0 is never drawn into, so it stays a null image.
    for (auto& g : glows)
        g = {};

    // The glow ellipse moved into view-local points, then scaled to device pixels and clipped to
    // the base, which gives the overlay's size and its offset.
    const auto ellipse = juce::Rectangle<float> (glowWidth, glowHeight).withCentre ({ glowCentreX, glowCentreY }) - getPosition().toFloat();
    const auto covered = (ellipse * scale).getSmallestIntegerContainer().getIntersection (base.getBounds());
    glowOrigin = covered.getPosition();
    const auto w = std::max (covered.getWidth(), 1);
    const auto h = std::max (covered.getHeight(), 1);

    const auto accent = spark::palette().accent;
    for (int k = 1; k < frameCount; ++k)
    {
        // t rises from 0.75 / 11 at k = 1 to 0.75 at k = 11, so the centre alpha tops out at 0.42
        // x 0.75 = 0.315.
        const auto t = 0.75f * static_cast<float> (k) / static_cast<float> (lastFrame);
        glows[static_cast<size_t> (k)] = juce::Image (juce::Image::ARGB, w, h, true);
        // When nothing overlaps, the overlay stays a cleared image of at least 1 x 1 rather than a
        // null one.
        if (covered.isEmpty())
            continue;
        juce::Graphics g (glows[static_cast<size_t> (k)]);
        // Together the transforms map a logical point p to p x scale - glowOrigin, so glowOrigin
        // becomes the overlay's pixel 0, 0.
        g.addTransform (juce::AffineTransform::translation (static_cast<float> (-glowOrigin.x), static_cast<float> (-glowOrigin.y)));
        g.addTransform (juce::AffineTransform::scale (scale));
        // An elliptical gradient: a circular one squeezed into the ellipse's proportions.
        const auto centre = ellipse.getCentre();
        // Stretching y by 192 / 112 about the centre turns the 112-wide circle below into the 112
        // x 192 ellipse.
        g.addTransform (juce::AffineTransform::scale (1.0f, glowHeight / glowWidth, centre.x, centre.y));
        juce::ColourGradient light (accent.brighter (0.7f).withAlpha (0.42f * t), centre, accent.withAlpha (0.0f),
                                    centre.translated (glowWidth / 2.0f, 0.0f), true);
        // Alpha goes from 0.42 t at the centre, to 0.2 t halfway out, to 0 at the rim.
        light.addColour (0.5, accent.withAlpha (0.2f * t));
        g.setGradientFill (light);
        g.fillEllipse (juce::Rectangle<float> (glowWidth, glowWidth).withCentre (centre));
    }
}

const juce::Image& VeilView::glow (int k) const
{
    // Out-of-range numbers are clamped to 0..11; 0, and anything below it, gives the null overlay.
    return glows[static_cast<size_t> (juce::jlimit (0, lastFrame, k))];
}

juce::Image VeilView::frame (int n)
{
    n = juce::jlimit (0, lastFrame, n);
    auto& cached = frames[static_cast<size_t> (n)];
    if (cached.isValid())
        return cached;
    // Without light planes every frame equals the base, so nothing is cached for this number.
    if (deltaRed.empty())
        return frames[0];

    // createCopy makes an image with its own pixels, so writing into the frame leaves the base and
    // frame 0 unchanged.
    cached = base.createCopy();
    // The ramp in device pixels: 30 at scale 1, 60 at scale 2.
    const auto ramp = edgeRamp * builtScale;
    const auto level = static_cast<float> (n) / static_cast<float> (lastFrame);
    // strength = level x (1 + 0.2 x level): 0 at frame 0 and 1.2 at frame 11; frame 6 gives about
    // 0.545 x 1.109, roughly 0.605.
    const auto strength = level * (1.0f + overdrive * level);
    const auto fade = [ramp] (int i, int size)
    {
        // The distance to the nearer edge, eased: with a ramp of 30, a pixel 15 in gets smoothstep
        // (0.5) = 0.5, and pixels on the edge get 0.
        const auto distance = static_cast<float> (std::min (i, size - 1 - i));
        return smoothstep (juce::jlimit (0.0f, 1.0f, distance / ramp));
    };
    const auto apply = [] (juce::uint8 value, float delta, float w)
    {
        // Rounded and clamped to 0..255, because overdriven deltas can push a channel past either
        // end.
        return static_cast<juce::uint8> (juce::jlimit (0.0f, 255.0f, std::nearbyint (static_cast<float> (value) + delta * w)));
    };

    const juce::Image::BitmapData pixels (cached, juce::Image::BitmapData::readWrite);
    // The loops stay inside both the delta planes and the frame's bitmap.
    const auto rows = std::min (deltaHeight, pixels.height);
    const auto columns = std::min (deltaWidth, pixels.width);
    for (int y = 0; y < rows; ++y)
    {
        const auto fy = fade (y, deltaHeight);
        for (int x = 0; x < columns; ++x)
        {
            const auto w = fade (x, deltaWidth) * fy * strength;
            // Edge pixels, and every pixel in frame 0, are left as they are.
            if (w <= 0.0f)
                continue;
            const auto i = static_cast<size_t> (y * deltaWidth + x);
            // The base was made as an RGB image, so its copy's pixels are read as PixelRGB and
            // rewritten with full alpha.
            auto* pixel = reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (x, y));
            pixel->setARGB (255, apply (pixel->getRed(), deltaRed[i], w), apply (pixel->getGreen(), deltaGreen[i], w),
                            apply (pixel->getBlue(), deltaBlue[i], w));
        }
    }
    return cached;
}

void VeilView::paint (juce::Graphics& g)
{
    const auto scale = SceneArt::pixelScale (g);
    // Rebuilds on the first paint or on a scale change beyond 0.001, which also empties every
    // frame cache.
    if (! base.isValid() || SceneArt::differs (scale, builtScale))
        build (scale);

    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // With 1 / builtScale, one image pixel covers one device pixel.
    g.drawImageTransformed (frame (veilFrame), juce::AffineTransform::scale (1.0f / builtScale));
    // Glow 0 means no glow. The overlay is placed at glowOrigin in device pixels, and then the
    // whole is scaled back to logical points.
    if (glowFrame >= 1)
        if (const auto& overlay = glow (glowFrame); overlay.isValid())
            g.drawImageTransformed (overlay, juce::AffineTransform::translation (static_cast<float> (glowOrigin.x), static_cast<float> (glowOrigin.y))
                                                 .scaled (1.0f / builtScale));
}

} // namespace motion
