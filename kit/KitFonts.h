#pragma once

#include <juce_graphics/juce_graphics.h>

namespace sparkkit
{

/** The kit's two faces, regular and bold, shared with whoever made them (the editor makes them
    once from its embedded DM Sans). Either may be empty: text then falls back to the system's
    sans-serif at the same size, so a missing resource changes the face, never the layout. */
class KitFonts
{
public:
    KitFonts() = default;
    KitFonts (juce::Typeface::Ptr regularFace, juce::Typeface::Ptr boldFace);

    /** A font of the face at `height`; `extraKerning` 0 leaves the face's own spacing alone. */
    juce::Font get (bool bold, float height, float extraKerning) const;

    /** The same rule for any pair of faces; the editor's own set uses it too. */
    static juce::Font fontFrom (const juce::Typeface::Ptr& face, bool bold, float height, float extraKerning);

    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr bold;
};

} // namespace sparkkit
