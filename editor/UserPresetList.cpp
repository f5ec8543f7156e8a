/*
 * Lists a folder's preset files in natural, case-insensitive order of their names. compareNatural
 * walks both names in step and hands each pair of digit runs to compareNumbers, which compares
 * them by value and moves both pointers past them.
 */
#include "editor/UserPresetList.h"

#include "presets/PresetFile.h"

#include <algorithm>

namespace
{
    /** Compares the digit runs starting at a and b by value, moving both past them. */
    int compareNumbers (juce::String::CharPointerType& a, juce::String::CharPointerType& b)
    {
        // Leading zeros are skipped but a run's last digit is kept, so "007" and "7" both compare
        // as the run "7".
        while (*a == '0' && juce::CharacterFunctions::isDigit (a[1]))
            ++a;
        while (*b == '0' && juce::CharacterFunctions::isDigit (b[1]))
            ++b;

        int lengthA = 0, lengthB = 0;
        while (juce::CharacterFunctions::isDigit (a[lengthA]))
            ++lengthA;
        while (juce::CharacterFunctions::isDigit (b[lengthB]))
            ++lengthB;
        // With the zeros gone, a longer run is the larger number: "10" (two digits) comes after
        // "9".
        if (lengthA != lengthB)
            return lengthA < lengthB ? -1 : 1;

        for (int i = 0; i < lengthA; ++i, ++a, ++b)
            if (*a != *b)
            {
                const auto result = *a < *b ? -1 : 1;
                while (juce::CharacterFunctions::isDigit (*a))
                    ++a;
                while (juce::CharacterFunctions::isDigit (*b))
                    ++b;
                return result;
            }
        return 0;
    }
}

int UserPresetList::compareNatural (const juce::String& first, const juce::String& second)
{
    auto a = first.getCharPointer();
    auto b = second.getCharPointer();
    while (! a.isEmpty() && ! b.isEmpty())
    {
        if (juce::CharacterFunctions::isDigit (*a) && juce::CharacterFunctions::isDigit (*b))
        {
            if (const auto result = compareNumbers (a, b); result != 0)
                return result;
            continue;
        }
        const auto ca = juce::CharacterFunctions::toLowerCase (*a);
        const auto cb = juce::CharacterFunctions::toLowerCase (*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++a;
        ++b;
    }
    // A name that is a prefix of the other sorts first, so "Take" comes before "Take 2".
    if (! a.isEmpty() || ! b.isEmpty())
        return a.isEmpty() ? -1 : 1;
    // Names that differ only in case or leading zeros, such as "take 07" and "Take 7", fall back
    // to a plain comparison so that the order stays total.
    return first.compare (second);
}

juce::Array<juce::File> UserPresetList::scan (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, WRTXPresetFile::chooserPattern(), juce::File::FollowSymlinks::yes);
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return compareNatural (a.getFileName(), b.getFileName()) < 0; });
    return files;
}
