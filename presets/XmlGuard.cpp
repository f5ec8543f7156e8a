/*
 * Screens raw bytes from saved state and preset files before the framework's XML parser sees them,
 * and reads whole numbers without the framework's conversion. isSafeToParse chains three linear
 * scans and stops at the first that fails. readStateBlob checks the binary wrapper's header,
 * screens only the text it covers, and only then calls getXmlFromBinary. The three byte scans
 * neither allocate nor parse.
 */
#include "presets/XmlGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string_view>

bool XmlGuard::isValidUtf8 (const char* text, size_t size) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);

    for (size_t i = 0; i < size;)
    {
        const auto lead = bytes[i];
        size_t length = 0;
        uint32_t codePoint = 0;

        // ASCII takes one byte. Bytes 0x80 to 0xBF used as a lead, and 0xF8 and above, fall
        // through to the final else and fail.
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) { length = 2; codePoint = lead & 0x1Fu; }
        else if ((lead & 0xF0) == 0xE0) { length = 3; codePoint = lead & 0x0Fu; }
        else if ((lead & 0xF8) == 0xF0) { length = 4; codePoint = lead & 0x07u; }
        else return false;

        // A sequence cut off by the end of the buffer fails rather than reading past size.
        if (i + length > size)
            return false;

        for (size_t k = 1; k < length; ++k)
        {
            const auto next = bytes[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits below those already gathered from the lead.
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }

        // smallest[length] is the least code point that needs that many bytes, so overlong forms
        // fail: C0 80 decodes to 0, which is below 0x80. Surrogates also fail, and so do values
        // above 0x10FFFF, which four bytes could otherwise reach up to 0x1FFFFF.
        static constexpr uint32_t smallest[] { 0, 0, 0x80, 0x800, 0x10000 };
        if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;

        i += length;
    }
    return true;
}

bool XmlGuard::hasInstructionAfterDeclaration (const char* text, size_t size) noexcept
{
    const std::string_view view (text, size);
    size_t start = 0;

    const auto firstTag = view.find_first_not_of (" \t\r\n");
    // Only a declaration at the very start, after optional whitespace, is exempt, and the search
    // resumes after its "?>". A declaration that is never closed counts as an instruction.
    if (firstTag != std::string_view::npos && view.substr (firstTag, 5) == "<?xml")
    {
        const auto end = view.find ("?>", firstTag);
        if (end == std::string_view::npos)
            return true;
        start = end + 2;
    }

    // Any later "<?", even one inside a comment or an attribute value, rejects the text.
    return view.find ("<?", start) != std::string_view::npos;
}

bool XmlGuard::hasOverlongExponent (const char* text, size_t size) noexcept
{
    auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };

    for (size_t i = 1; i < size; ++i)
    {
        // An exponent is an e or E right after a digit or a dot, so an e inside a word or a tag
        // name is skipped.
        if ((text[i] != 'e' && text[i] != 'E') || ! (isDigit (text[i - 1]) || text[i - 1] == '.'))
            continue;

        auto j = i + 1;
        if (j < size && (text[j] == '+' || text[j] == '-'))
            ++j;

        size_t digits = 0;
        while (j < size && isDigit (text[j]))
        {
            ++digits;
            ++j;
        }
        // Leading zeros count as digits: "1e9999" passes, while "1e-00001" has five digits and
        // fails.
        if (digits >= 5)
            return true;
    }
    return false;
}

bool XmlGuard::isSafeToParse (const char* text, size_t size) noexcept
{
    return isValidUtf8 (text, size) && ! hasInstructionAfterDeclaration (text, size) && ! hasOverlongExponent (text, size);
}

int XmlGuard::readInt (const juce::var& value, int fallback) noexcept
{
    // A var that already holds an int is returned as it is; anything else goes through its string
    // form.
    if (value.isInt())
        return static_cast<int> (value);

    const auto text = value.toString().trim();
    const auto digits = text.startsWithChar ('-') || text.startsWithChar ('+') ? text.substring (1) : text;
    // Nine digits reach at most 999999999, which fits an int. An optional sign plus up to nine
    // digits is read; "12a", an empty string, a lone "+" or ten digits give the fallback.
    if (digits.isEmpty() || digits.length() > 9 || ! digits.containsOnly ("0123456789"))
        return fallback;

    const auto magnitude = digits.getIntValue();  // nine digits always fit
    // The sign is applied after reading the unsigned digits.
    return text.startsWithChar ('-') ? -magnitude : magnitude;
}

std::unique_ptr<juce::XmlElement> XmlGuard::readStateBlob (const void* data, int size)
{
    // The framework's wrapper: a magic number, the text's length, the text.
    constexpr uint32_t magic = 0x21324356;
    // The blob must be longer than the 8-byte header and must start with the wrapper's magic
    // number, read little-endian.
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4));
    if (length <= 0)
        return {};

    // Every byte the framework may read, terminator and all.
    const auto* text = static_cast<const char*> (data) + 8;
    // Only bytes that are both in the buffer and covered by the stated length are screened; a
    // stated length larger than the buffer is clipped to size - 8.
    const auto available = static_cast<size_t> (std::min (size - 8, length));

    if (! isSafeToParse (text, available))
        return {};

    // The original pointer and size go to the framework, which reads the header again.
    return juce::AudioProcessor::getXmlFromBinary (data, size);
}
