#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace orvelworks::update
{

/** A dotted version number of one to four parts ("1", "1.2", "1.2.3.4"); 1.2 equals 1.2.0. */
class Version
{
public:
    static constexpr int mostParts = 4;
    static constexpr int longestPart = 6;  // digits; keeps every part well inside an int

    Version() = default;

    /** "1.2.3", also " v1.2.3 " or "V2"; nothing for anything else (letters, "..", a leading or
        trailing dot, more than four parts, a part of more than six digits). */
    static std::optional<Version> parse (const juce::String& text);

    /** -1, 0 or 1 as this version is older than, the same as or newer than `other`, a missing
        part counting as 0. */
    int compare (const Version& other) const noexcept;

    /** The parts joined with dots: "v01.2" prints as "1.2". */
    juce::String toString() const;

    const std::vector<int>& getParts() const noexcept { return parts; }
    bool isEmpty() const noexcept { return parts.empty(); }

private:
    std::vector<int> parts;
};

} // namespace orvelworks::update
