#pragma once

#include "update/Manifest.h"

#include <array>
#include <cstdint>

namespace orvelworks::update
{

/** The text that names the format and starts the signed message. */
inline constexpr const char* manifestFormat = "orvel-update-manifest/1";

/** Opens an update list: checks the format, the Ed25519 signature over "orvel-update-manifest/1",
    a line feed and the payload's bytes, then every field of the payload, and returns the manifest
    or the first refusal. Any text at all is safe to hand in; nothing is thrown. */
Opened openManifest (const juce::String& text, const std::array<std::uint8_t, 32>& publicKey);

namespace core_detail
{
    /** Exactly 64 characters of "0123456789abcdef" (upper case is refused). */
    bool isHex64 (const juce::String& text);

    /** An `Opened` with that refusal and message and an empty manifest. */
    Opened refuse (Refusal refusal, const juce::String& message);

    /** Whether the framework's JSON parser may be handed the text: it nests arrays and objects no
        deeper than `depth` (the parser recurses once per level), has no number of more than
        18 digits (the parser's 64-bit integer would overflow) or exponent of more than 4, and no
        minus sign that is not followed by a digit (the parser would read on into what follows as
        digits). Strings may hold anything. */
    bool parserCanTake (const juce::String& json, int depth);
}

} // namespace orvelworks::update
