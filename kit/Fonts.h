#pragma once

#include "kit/KitFonts.h"

namespace spark
{

/** The header controls', meter's and look and feel's font set: the same two faces as the kit's,
    held by the editor's own side. */
class Fonts
{
public:
    Fonts() = default;
    Fonts (juce::Typeface::Ptr regularFace, juce::Typeface::Ptr boldFace)
        : regular (std::move (regularFace)), bold (std::move (boldFace)) {}

    juce::Font get (bool wantBold, float height, float extraKerning) const
    {
        return sparkkit::KitFonts::fontFrom (wantBold ? bold : regular, wantBold, height, extraKerning);
    }

    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr bold;
};

} // namespace spark
