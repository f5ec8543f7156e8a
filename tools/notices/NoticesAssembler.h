#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Puts the third-party notices text together from the licence files of what a build contains:
    a title, a short statement, a numbered list of contents, then one section per item with a ruled
    banner (name and licence) and the item's licence file. */
class NoticesAssembler
{
public:
    struct Item
    {
        juce::String name;
        juce::String licence;
        juce::File source;
        /** For a Debian machine-readable copyright file: Files paragraphs naming any of these are
            for parts of the package that are not built in, and are left out (with any licence
            text that only they used). */
        juce::StringArray leftOut;
    };

    /** "Name|Licence|file[|left out,left out]", as the build passes it. */
    static bool parseItem (const juce::String& argument, Item& item, juce::String& error);

    /** The whole text, or empty with `error` set when a source cannot be read. */
    static juce::String assemble (const juce::String& product, const std::vector<Item>& items, juce::String& error);

    /** A Debian copyright file without the Files paragraphs that name a left-out part and without
        the licence texts nothing else refers to. Any other file comes back as it is. */
    static juce::String withoutParts (const juce::String& copyright, const juce::StringArray& leftOut);

    /** The resource table that embeds the text (OrvelNoticesData.h and .cpp): the bytes, and a
        lookup by resource name through the name's hash (h = h * 31 + c). */
    static juce::String tableHeader();
    static juce::String tableSource (const juce::String& text);

    static constexpr const char* fileName = "THIRD-PARTY-NOTICES.txt";
    static constexpr const char* resourceName = "THIRDPARTYNOTICES_txt";
    static constexpr int width = 78;
};
