#pragma once

#include <juce_core/juce_core.h>

/** The user's preset files as the preset menu lists them: the files directly in a folder (links
    followed) with the preset extension, in natural order of their names, case ignored. */
class UserPresetList
{
public:
    static juce::Array<juce::File> scan (const juce::File& folder);

    /** Below, equal or above zero as `a` sorts before, with or after `b`: runs of digits compare by
        their value ("Take 2" before "Take 10"), letters without regard to case; names that are
        still equal fall back to a plain comparison so that the order is total. */
    static int compareNatural (const juce::String& a, const juce::String& b);
};
