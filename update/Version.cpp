/*
 * Turns version text into integer parts, compares versions with missing parts treated as zero, and
 * rejoins the parts with dots.
 */
#include "update/Version.h"

namespace orvelworks::update
{

std::optional<Version> Version::parse (const juce::String& text)
{
    auto t = text.trim();
    if (t.startsWithChar ('v') || t.startsWithChar ('V'))
        t = t.substring (1);
    // These checks mean that splitting on dots never produces an empty part.
    if (t.isEmpty() || ! t.containsOnly ("0123456789.") || t.startsWithChar ('.') || t.endsWithChar ('.') || t.contains (".."))
        return std::nullopt;

    Version version;
    for (const auto& part : juce::StringArray::fromTokens (t, ".", ""))
    {
        // At most six digits, so 999999 is the largest part and stays within an int.
        if (part.length() > longestPart)
            return std::nullopt;
        // Leading zeros vanish, so "01" becomes 1.
        version.parts.push_back (part.getIntValue());
    }
    if (version.parts.empty() || version.parts.size() > static_cast<size_t> (mostParts))
        return std::nullopt;
    return version;
}

int Version::compare (const Version& other) const noexcept
{
    const auto length = std::max (parts.size(), other.parts.size());
    for (size_t i = 0; i < length; ++i)
    {
        const auto a = i < parts.size() ? parts[i] : 0;
        const auto b = i < other.parts.size() ? other.parts[i] : 0;
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

juce::String Version::toString() const
{
    juce::StringArray texts;
    for (const auto part : parts)
        texts.add (juce::String (part));
    return texts.joinIntoString (".");
}

} // namespace orvelworks::update
