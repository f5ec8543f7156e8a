#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The checks that stand between untrusted XML (a host's saved state, a user's preset file) and
    the framework's parser, which reads past the end of invalid UTF-8 and never returns from a
    processing instruction inside an element. */
struct XmlGuard
{
    /** Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or code points
        beyond U+10FFFF, and no sequence cut off at the end. */
    static bool isValidUtf8 (const char* text, size_t size) noexcept;

    /** True when a "<?" appears anywhere after the XML declaration. */
    static bool hasInstructionAfterDeclaration (const char* text, size_t size) noexcept;

    /** True when a number carries an exponent of five digits or more ("1e99999"): the framework's
        number parsing overflows on those, and no setting of ours is ever written that way. */
    static bool hasOverlongExponent (const char* text, size_t size) noexcept;

    /** All the checks together: text the parser, and the conversions after it, can be given. */
    static bool isSafeToParse (const char* text, size_t size) noexcept;

    /** A whole number from untrusted data (a property read from XML): at most nine digits with an
        optional sign, else the fallback. The framework's own conversion overflows on long digit
        strings. */
    static int readInt (const juce::var& value, int fallback) noexcept;

    /** The XML of a saved-state blob (the framework's binary wrapper), or null when the blob is
        not one, or its text is not safe to parse. */
    static std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int size);
};
