/*
 * Draws the maker's word in white bold capitals into a transparent image, stretched so its ink
 * fills the image to within one pixel of each edge.
 */
#include "tools/art/Wordmark.h"

juce::Image Wordmark::paint (juce::Typeface::Ptr bold)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);

    // The letters' outlines, scaled so the capitals fill the height and the word the width.
    juce::GlyphArrangement glyphs;
    // The extra kerning spreads the capitals; the 100-unit height only sets detail, as the outline
    // is rescaled below.
    glyphs.addLineOfText (juce::Font (bold).withHeight (100.0f).withExtraKerningFactor (0.22f), "ORVELWORKS", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    const auto box = outline.getBounds();
    // Three corners of the ink bounds map to a box inset by one pixel, stretching width and height
    // independently.
    outline.applyTransform (juce::AffineTransform::fromTargetPoints (box.getTopLeft(), { 1.0f, 1.0f },
                                                                     box.getTopRight(), { static_cast<float> (width) - 1.0f, 1.0f },
                                                                     box.getBottomLeft(), { 1.0f, static_cast<float> (height) - 1.0f }));
    g.setColour (juce::Colours::white);
    g.fillPath (outline);
    return image;
}
