/*
 * Builds fonts from the stored faces; fontFrom is static, so any other pair of faces can share the
 * same rule.
 */
#include "kit/KitFonts.h"

namespace sparkkit
{

KitFonts::KitFonts (juce::Typeface::Ptr regularFace, juce::Typeface::Ptr boldFace)
    : regular (std::move (regularFace)), bold (std::move (boldFace))
{
}

juce::Font KitFonts::get (bool wantBold, float height, float extraKerning) const
{
    return fontFrom (wantBold ? bold : regular, wantBold, height, extraKerning);
}

juce::Font KitFonts::fontFrom (const juce::Typeface::Ptr& face, bool bold, float height, float extraKerning)
{
    // With no face it uses the system sans-serif at the same height and asks for bold through the
    // style flag instead.
    auto font = face != nullptr ? juce::Font (face).withHeight (height)
                                : juce::Font (juce::Font::getDefaultSansSerifFontName(), height, bold ? juce::Font::bold : juce::Font::plain);
    if (extraKerning != 0.0f)
        font.setExtraKerningFactor (extraKerning);
    return font;
}

} // namespace sparkkit
