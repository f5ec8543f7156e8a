/*
 * Paints a knob's dial in two tiers. ensureCache paints the groove, drop shadow, pearl cap and
 * sheen once into an image at the device pixel scale, and rebuilds it only when the scale, the
 * diameter or the finish changes. draw places that image on whole device pixels, then strokes the
 * value arc, the pointer and the hover, focus and learn rings live from the proportion and State.
 * The accent appears only in the live parts, so the cache does not depend on it.
 * KnobGeometry::make is called for each part, so every measure comes from the same diameter and
 * size.
 */
#include "kit/KnobPainter.h"

#include "kit/Inks.h"
#include "kit/KnobGeometry.h"

#include <algorithm>
#include <cmath>

namespace sparkkit
{

namespace
{
    const juce::PathStrokeType::JointStyle curved = juce::PathStrokeType::curved;
    const juce::PathStrokeType::EndCapStyle round = juce::PathStrokeType::rounded;

    juce::Path arc (juce::Point<float> centre, float radius, float from, float to)
    {
        juce::Path path;
        // JUCE measures these angles clockwise from twelve o'clock; from startAngle to endAngle is
        // a 270 degree sweep through the top.
        path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        return path;
    }

    void stroke (juce::Graphics& g, const juce::Path& path, float width, juce::Colour colour)
    {
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (width, curved, round));
    }

    juce::Rectangle<float> disc (juce::Point<float> centre, float radius)
    {
        return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
    }

    float pixelScaleOf (juce::Graphics& g)
    {
        // A floor of 0.25 keeps the cache image from shrinking towards nothing on an odd scale.
        return std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
    }

    // The margin around the dial in the cached image: the shadow's reach and a little air.
    constexpr float cacheMargin = 4.0f;
}

KnobPainter::KnobPainter (Finish f, KnobSize s, juce::Colour a) : finish (f), size (s), accent (a) {}

juce::Colour KnobPainter::insideInk() const
{
    return juce::Colour (0xff1d1f24);
}

void KnobPainter::ensureCache (float pixelScale, float diameter)
{
    // Exact float comparisons are enough, because the values are stored from the same sources they
    // are compared against.
    if (cache.isValid() && cachedScale == pixelScale && cachedDiameter == diameter && cachedFinish == finish)
        return;

    const auto geometry = KnobGeometry::make (finish, diameter, size);
    // The image's logical side covers the dial plus the shadow and margin on each side: 160 px
    // large gives ceil(160 + 40) = 200, which is 400 device pixels at scale 2.
    const auto side = std::ceil (diameter + 2.0f * (geometry.shadowReach + cacheMargin));
    auto pixels = static_cast<int> (std::ceil (side * pixelScale));
    if (pixels < 5)
        pixels = 4;

    // The image is created cleared, so whatever lies outside the dial is transparent.
    cache = juce::Image (juce::Image::ARGB, pixels, pixels, true);
    {
        juce::Graphics g (cache);
        // The scale transform lets the painters work in logical units while the image holds device
        // pixels.
        g.addTransform (juce::AffineTransform::scale (pixelScale));
        const juce::Point<float> centre (side / 2.0f, side / 2.0f);
        paintBase (g, centre, diameter);
        paintSheen (g, centre, geometry.capRadius);
    }
    cachedScale = pixelScale;
    cachedDiameter = diameter;
    cachedFinish = finish;
    // Counts rebuilds, which shows whether the cache is reused.
    ++builds;
}

void KnobPainter::paintBase (juce::Graphics& g, juce::Point<float> c, float diameter) const
{
    const auto geometry = KnobGeometry::make (finish, diameter, size);
    const auto R = geometry.capRadius;

    const auto groove = arc (c, geometry.arcRadius, startAngle, endAngle);
    // A wide dark stroke with a narrower light one on top makes the groove look cut in.
    stroke (g, groove, geometry.trackWidth + 1.0f, juce::Colours::black.withAlpha (0.26f));
    stroke (g, groove, std::max (0.45f * geometry.trackWidth, 1.0f), juce::Colours::white.withAlpha (0.3f));

    // The cap's drop shadow: dense up to near the cap's edge, then fading out.
    const auto reach = geometry.shadowReach;
    // The shadow sits below the cap, offset by almost half its reach, as if lit from above.
    const juce::Point<float> shadowCentre (c.x, c.y + reach * 0.45f);
    const auto shadowRadius = R + reach;
    juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.5f), shadowCentre,
                                 juce::Colours::transparentBlack, shadowCentre.translated (shadowRadius, 0.0f), true);
    // The inner stop keeps the shadow dense out to 0.35 of the reach inside the cap's edge; with R
    // 65 and reach 16 it falls at 59.4 / 81, about 0.73. The clamp keeps this stop below the last
    // one at 1.
    shadow.addColour (juce::jlimit (0.0, 0.99, static_cast<double> ((R - 0.35f * reach) / shadowRadius)), juce::Colours::black.withAlpha (0.5f));
    g.setGradientFill (shadow);
    g.fillEllipse (disc (shadowCentre, shadowRadius));

    // The pearl cap, lit from the upper left, with a faint warm-to-cool tint across it.
    juce::ColourGradient pearl (juce::Colours::white, c.x - 0.35f * R, c.y - 0.45f * R,
                                juce::Colour (0xffd9dce2), c.x + 0.55f * R, c.y + 0.85f * R, true);
    pearl.addColour (0.55, juce::Colour (0xfff3f4f6));
    g.setGradientFill (pearl);
    g.fillEllipse (disc (c, R));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x0affe9d2), c.x - R, c.y, juce::Colour (0x0ad2e4ff), c.x + R, c.y, false));
    g.fillEllipse (disc (c, R));
    g.setColour (juce::Colour (0xffb9bdc6));
    // The outline is inset half a pixel so its 1 px line stays inside the cap.
    g.drawEllipse (disc (c, R - 0.5f), 1.0f);
}

void KnobPainter::paintSheen (juce::Graphics& g, juce::Point<float> c, float R) const
{
    // A radial highlight reaching 0.55R from a spot up and to the left of the centre.
    const juce::Point<float> spot (c.x - 0.4f * R, c.y - 0.55f * R);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.85f), spot,
                                             juce::Colours::transparentWhite, spot.translated (0.55f * R, 0.0f), true));
    g.fillEllipse (disc (c, R - 1.0f));

    // The rim's gradient fades from the cap's top to 0.2R above the centre, so only the upper part
    // of the edge line is lit.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, c.x, c.y - R, juce::Colours::transparentWhite, c.x, c.y - 0.2f * R, false));
    g.drawEllipse (disc (c, R - 1.0f), 1.2f);
}

void KnobPainter::draw (juce::Graphics& g, juce::Point<float> c, float diameter, float proportion, const State& state)
{
    const auto pixelScale = pixelScaleOf (g);
    ensureCache (pixelScale, diameter);

    const auto geometry = KnobGeometry::make (finish, diameter, size);
    const auto R = geometry.capRadius;
    const auto& ink = inks();

    // The cached image lands on whole device pixels, so it is never resampled.
    const auto side = std::ceil (diameter + 2.0f * (geometry.shadowReach + cacheMargin));
    // Snapping rounds a logical position to whole device pixels: at scale 2, 10.3 becomes 21 / 2 =
    // 10.5. With the inverse scale, each image pixel lands on one device pixel.
    const auto snap = [pixelScale] (float v) { return std::round (v * pixelScale) / pixelScale; };
    const auto x = snap (c.x - side / 2.0f);
    const auto y = snap (c.y - side / 2.0f);
    // A disabled dial dims the cached body; opacity is reset at once so the live strokes keep
    // their own colours.
    g.setOpacity (state.disabled ? 0.45f : 1.0f);
    g.drawImageTransformed (cache, juce::AffineTransform::scale (1.0f / pixelScale).translated (x, y));
    g.setOpacity (1.0f);

    // The proportion is clamped, so the pointer and the arc never pass the ends of the groove.
    const auto p = juce::jlimit (0.0f, 1.0f, proportion);
    const auto angle = startAngle + p * (endAngle - startAngle);

    // At or near the minimum no value arc is drawn, not even its rounded caps.
    if (std::abs (angle - startAngle) >= 0.002f)
    {
        const auto value = arc (c, geometry.arcRadius, startAngle, angle);
        if (! state.disabled)
        {
            // A slightly wider dark stroke under the arc separates it from the groove; the glow's
            // strength rises from rest to hover to pressed.
            stroke (g, value, geometry.arcWidth + 1.6f, juce::Colours::black.withAlpha (0.3f));
            if (geometry.glowWidth > 0.0f)
                stroke (g, value, geometry.glowWidth, accent.withAlpha (state.down ? 0.256f : state.hover ? 0.2f : 0.16f));
        }
        stroke (g, value, geometry.arcWidth, state.disabled ? ink.off : state.down ? accent.brighter (0.18f) : accent);
    }

    // A point at distance d from the centre in the pointer's direction: sine for x and minus
    // cosine for y make angle 0 point straight up and grow clockwise, as in addCentredArc.
    const auto along = [&] (float d) { return juce::Point<float> (c.x + d * std::sin (angle), c.y - d * std::cos (angle)); };
    juce::Path pointer;
    pointer.startNewSubPath (along (R * geometry.pointerFrom));
    pointer.lineTo (along (R * geometry.pointerTo));
    stroke (g, pointer, geometry.pointerWidth, state.disabled ? ink.off : juce::Colour (0xff23252b));

    // Just outside the arc's outer edge: 2 + 75 + 2.5 = 79.5 for the large 160 px dial.
    const auto ring = std::max (geometry.arcWidth, geometry.trackWidth) / 2.0f + geometry.arcRadius + 2.5f;
    if (state.hover && ! state.disabled)
    {
        g.setColour (juce::Colours::white.withAlpha (state.down ? 0.18f : 0.10f));
        g.drawEllipse (disc (c, R), 1.0f);
    }
    if (state.focus)
    {
        g.setColour (accent.withAlpha (0.7f));
        g.drawEllipse (disc (c, ring), 1.0f);
    }
    // Drawn after the focus ring on the same radius and thicker, so the learn ring covers it when
    // both are shown.
    if (state.learning)
    {
        g.setColour (juce::Colour (0xffffb020));
        g.drawEllipse (disc (c, ring), 2.0f);
    }
}

} // namespace sparkkit
