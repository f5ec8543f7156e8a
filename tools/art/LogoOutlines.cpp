#include "tools/art/LogoOutlines.h"

#include <cmath>

namespace
{
    juce::String number (float v) { return juce::String (v, 2); }

    /** Flattens a path into "M x y L x y ... Z" polygons. */
    juce::String polygons (const juce::Path& path, float tolerance, int& points)
    {
        juce::String out;
        for (juce::PathFlatteningIterator it (path, {}, tolerance); it.next();)
        {
            if (it.subPathIndex == 0)
            {
                out << (out.isEmpty() ? "" : " ") << "M " << number (it.x1) << " " << number (it.y1);
                ++points;
            }
            if (! it.closesSubPath)
            {
                out << " L " << number (it.x2) << " " << number (it.y2);
                ++points;
            }
            else
                out << " Z";
        }
        return out;
    }
}

juce::String LogoOutlines::letters (const juce::Typeface::Ptr& bold)
{
    const juce::Font font (bold);
    const auto text = juce::String (word);

    // Each capital's outline at the font's unit size.
    juce::Array<juce::Path> shapes;
    float inkWidth = 0.0f, capTop = 1.0e9f, capBottom = -1.0e9f;
    for (int i = 0; i < text.length(); ++i)
    {
        juce::Path glyph;
        juce::GlyphArrangement arrangement;
        arrangement.addLineOfText (font.withHeight (100.0f), text.substring (i, i + 1), 0.0f, 0.0f);
        arrangement.createPath (glyph);
        const auto box = glyph.getBounds();
        glyph.applyTransform (juce::AffineTransform::translation (-box.getX(), 0.0f));
        shapes.add (glyph);
        inkWidth += box.getWidth();
        capTop = std::min (capTop, box.getY());
        capBottom = std::max (capBottom, box.getBottom());
    }

    // One scale makes the capitals as tall as the box; the spaces between them take the rest of
    // its width, all equal, so the word reads as spaced-out capitals rather than a squeezed font.
    const auto scale = (bottom - top) / (capBottom - capTop);
    const auto gap = ((right - left) - inkWidth * scale) / static_cast<float> (text.length() - 1);

    juce::Path all;
    auto x = left;
    for (auto& glyph : shapes)
    {
        const auto width = glyph.getBounds().getWidth() * scale;
        glyph.applyTransform (juce::AffineTransform::scale (scale).translated (x, top - capTop * scale));
        all.addPath (glyph);
        x += width + gap;
    }

    int points = 0;
    return polygons (all, 0.003f, points);
}

juce::String LogoOutlines::band()
{
    // 97 points along the top edge left to right, 96 back along the bottom: 193 in all, a strip
    // about 2 units tall around y 28.5 that wavers a little, like a tear in the letters.
    constexpr int topPoints = 97, bottomPoints = 96;
    constexpr float from = left - 2.0f, to = right + 2.0f, centre = 28.5f, half = 1.0f;
    const auto wave = [] (float t) { return 0.22f * std::sin (t * 23.0f) + 0.12f * std::sin (t * 61.0f + 1.3f); };

    juce::String out;
    for (int i = 0; i < topPoints; ++i)
    {
        const auto t = static_cast<float> (i) / static_cast<float> (topPoints - 1);
        out << (i == 0 ? "M " : " L ") << number (from + t * (to - from)) << " " << number (centre - half + wave (t));
    }
    for (int i = 0; i < bottomPoints; ++i)
    {
        const auto t = 1.0f - (static_cast<float> (i) + 0.5f) / static_cast<float> (bottomPoints);
        out << " L " << number (from + t * (to - from)) << " " << number (centre + half + wave (t) * 0.6f);
    }
    return out + " Z";
}

juce::String LogoOutlines::header (const juce::Typeface::Ptr& bold)
{
    juce::String out;
    out << "#pragma once\n\n"
        << "// Written by wraithtone-art (tools/art/LogoOutlines): the wordmark's letters and the band cut\n"
        << "// through them, as path strings in the wordmark's design space.\n\n"
        << "namespace motion::outlines\n{\n"
        << "inline constexpr const char* letters =\n    \"" << letters (bold) << "\";\n\n"
        << "inline constexpr const char* band =\n    \"" << band() << "\";\n"
        << "} // namespace motion::outlines\n";
    return out;
}
