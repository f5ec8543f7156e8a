/*
 * Paints the kit's pill keys in layers. keyBody snaps the area to physical pixels and hands it to
 * pearlBody, which draws the shadow, an accent glow when on, the gradient face, a top highlight
 * and the rim. button then adds the label in keyInk's colour and, when `led` is set, a lamp placed
 * by lampFor that also narrows the label box. keyInk and the lamp's dot share one brightness
 * threshold to choose dark or white ink on an accent face. text splits at a line break and shrinks
 * each line through fittedFont.
 */
#include "kit/Draw.h"

#include <algorithm>
#include <cmath>

namespace sparkkit
{

namespace
{
    // Above this perceived brightness an "on" key's accent face takes dark ink, below it white.
    constexpr float lightAccent = 0.62f;
    const juce::Colour darkInk { 0xff24262c };
    const juce::Colour inkOnLightAccent { 0xff15171b };

    // Each value is rounded to the nearest physical pixel on its own: at scale 2, x = 10.3 becomes
    // round(20.6) / 2 = 10.5.
    juce::Rectangle<float> snapped (juce::Rectangle<float> r, float scale)
    {
        const auto snap = [scale] (float v) { return std::round (v * scale) / scale; };
        return { snap (r.getX()), snap (r.getY()), snap (r.getWidth()), snap (r.getHeight()) };
    }
}

// Disabled wins over on; the Finish argument is not used.
juce::Colour Draw::keyInk (Finish, bool on, const State& state, juce::Colour accent)
{
    if (state.disabled)
        return darkInk.withAlpha (0.45f);
    if (! on)
        return darkInk;
    return accent.getPerceivedBrightness() > lightAccent ? inkOnLightAccent : juce::Colours::white;
}

// `c` multiplies the alpha of every layer, so keyBody's 0.45 dims a disabled key evenly.
void Draw::pearlBody (juce::Graphics& g, juce::Rectangle<float> a, float radius, bool on, const State& state,
                      juce::Colour accent, float c)
{
    g.setColour (juce::Colours::black.withAlpha (0.35f * c));
    // The shadow reaches half a pixel above and below the face and a little further right than
    // left.
    g.fillRoundedRectangle ({ a.getX() - 0.375f, a.getY() - 0.5f, a.getWidth() + 1.0f, a.getHeight() + 1.0f }, radius);

    juce::ColourGradient body;
    float highlight;
    if (on)
    {
        g.setColour (accent.withAlpha (0.3f * c));
        // Grown by 2.5 with the radius grown by the same amount, so the glow's corners stay
        // concentric with the face's.
        g.fillRoundedRectangle (a.expanded (2.5f), radius + 2.5f);
        body = juce::ColourGradient (accent.brighter (0.15f).withMultipliedAlpha (c), 0.0f, a.getY(),
                                     accent.darker (0.12f).withMultipliedAlpha (c), 0.0f, a.getBottom(), false);
        highlight = 0.45f;
    }
    else
    {
        const juce::Colour top (state.hover ? 0xffffffff : 0xfffbfbfc);
        const juce::Colour bottom (state.hover ? 0xffe9ebef : 0xffdfe2e7);
        body = juce::ColourGradient (top.withMultipliedAlpha (c), 0.0f, a.getY(), bottom.withMultipliedAlpha (c), 0.0f, a.getBottom(), false);
        highlight = 0.95f;
    }
    g.setGradientFill (body);
    g.fillRoundedRectangle (a, radius);

    g.setColour (juce::Colours::white.withAlpha (highlight * c));
    // Floored onto a pixel row, and kept one radius in from each end so the highlight does not
    // cross the rounded corners.
    const auto lineY = std::floor (a.getY() + 1.0f);
    g.drawLine (a.getX() + radius, lineY, a.getRight() - radius, lineY, 1.0f);

    g.setColour ((on ? accent.darker (0.3f) : juce::Colour (0xffaeb2bb)).withMultipliedAlpha (c));
    g.drawRoundedRectangle (a.reduced (0.5f), radius, 1.0f);
}

void Draw::keyBody (juce::Graphics& g, Finish, juce::Rectangle<float> area, bool on, const State& state, juce::Colour accent)
{
    // A 20-pixel-high key gets radius 6; from about 23.3 pixels up the radius stays at 7.
    const auto radius = std::min (0.3f * area.getHeight(), 7.0f);
    // The 0.25 floor keeps snapped() from dividing by zero when the context reports no scale.
    const auto scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
    pearlBody (g, snapped (area, scale), radius, on, state, accent, state.disabled ? 0.45f : 1.0f);
}

// For a 100 × 20 area: zone = min(100, 18) = 18, diameter = max(4.4, 4) = 4.4, lamp centre x =
// max((5 + 18) / 2, 5) = 11.5 from the left, label box from 18 to 18 + (82 − min(82, 7)) = 93.
Draw::Lamp Draw::lampFor (juce::Rectangle<float> a)
{
    const auto w = a.getWidth();
    const auto h = a.getHeight();
    const auto zone = std::min (w, 0.9f * h);
    const auto diameter = std::max (0.22f * h, 4.0f);
    const auto inner = a.getX() + 0.25f * h;
    const auto x = std::max ((inner + a.getX() + zone) / 2.0f, inner);
    // Never negative: zone is at most w, and the subtraction takes at most what is left.
    const auto labelWidth = (w - zone) - std::min (w - zone, 0.35f * h);
    return { { x, a.getY() + h / 2.0f }, diameter, { a.getX() + zone, a.getY(), labelWidth, h } };
}

void Draw::button (juce::Graphics& g, const KitFonts& fonts, Finish finish, juce::Rectangle<float> area,
                   const juce::String& label, bool on, const State& state, juce::Colour accent, bool led)
{
    keyBody (g, finish, area, on, state, accent);
    const auto ink = keyInk (finish, on, state, accent);

    auto labelBox = area;
    if (led)
    {
        const auto lamp = lampFor (area);
        const auto disc = [&lamp] (float d) { return juce::Rectangle<float> (d, d).withCentre (lamp.centre); };
        // The lamp glows only when the key is on and enabled; otherwise it is a faint dark dot.
        if (on && ! state.disabled)
        {
            g.setColour (accent.withAlpha (0.35f));
            g.fillEllipse (disc (2.2f * lamp.diameter));
            g.setColour (accent.getPerceivedBrightness() > lightAccent ? inkOnLightAccent : juce::Colours::white);
        }
        else
        {
            g.setColour (juce::Colours::black.withAlpha (0.22f));
        }
        g.fillEllipse (disc (lamp.diameter));
        labelBox = lamp.labelBox;
    }

    // The size is 0.42 of the height, held between 9 and 12: a 20-pixel key gets 9 (8.4 raised), a
    // 26-pixel key 10.92.
    text (g, fonts, label, labelBox, ink, juce::jlimit (9.0f, 12.0f, 0.42f * area.getHeight()));
}

juce::Font Draw::fittedFont (const KitFonts& fonts, const juce::String& label, float width, float size)
{
    // Measured in upper case because text() draws the label upper-cased.
    const auto upper = label.toUpperCase();
    auto font = fonts.get (true, size, 0.14f);
    const auto measured = font.getStringWidthFloat (upper);
    const auto room = width - 8.0f;
    // For width 60 and measured 70: room 52, factor 0.743, so the font shrinks to about 74% of
    // `size` with kerning cut to 0.10. The measured > 0 test keeps an empty label from dividing by
    // zero when room is negative.
    if (measured > room && measured > 0.0f)
        font = fonts.get (true, size * std::max (room / measured, 0.72f), 0.10f);
    return font;
}

void Draw::text (juce::Graphics& g, const KitFonts& fonts, const juce::String& label, juce::Rectangle<float> box,
                 juce::Colour colour, float size)
{
    // Only the first break is split here; any further break is split again inside the lower line's
    // box.
    const auto lineBreak = label.indexOfChar ('\n');
    if (lineBreak >= 0)
    {
        const auto lineSize = 0.92f * size;
        // Each line is 0.92 of `size` plus 2 pixels, stacked directly above and below the box's
        // centre line.
        const auto lineHeight = 2.0f + lineSize;
        const auto middle = box.getCentreY();
        text (g, fonts, label.substring (0, lineBreak), { box.getX(), middle - lineHeight, box.getWidth(), lineHeight }, colour, lineSize);
        text (g, fonts, label.substring (lineBreak + 1), { box.getX(), middle, box.getWidth(), lineHeight }, colour, lineSize);
        return;
    }

    g.setFont (fittedFont (fonts, label, box.getWidth(), size));
    g.setColour (colour);
    g.drawText (label.toUpperCase(), box, juce::Justification::centred, false);
}

} // namespace sparkkit
