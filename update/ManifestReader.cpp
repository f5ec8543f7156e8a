/*
 * Turns the text of a signed update list into a `Manifest`, refusing it at the first check that
 * fails. The outer JSON must be an object that carries the format name, a base64 payload and a
 * base64 signature. The Ed25519 signature is checked over the format, a line feed and the
 * payload's bytes before the payload is parsed at all. Every JSON text passes `parserCanTake`
 * before the framework's parser sees it. The payload's fields are then checked one by one, hosts
 * before products, because each installer's address is checked against the hosts.
 */
#include "update/ManifestReader.h"

#include "update/Ed25519.h"
#include "update/UrlRules.h"

#include <cmath>

namespace orvelworks::update
{

namespace
{
    constexpr const char* notManifest = "not a Orvelworks update manifest";
    constexpr juce::int64 largestInstaller = juce::int64 (1) << 32;
    constexpr int signatureBytes = 64;
    // Far deeper than any update list nests (three levels), far shallower than a stack allows.
    constexpr int deepestNesting = 32;
    // The most digits a 64-bit integer always holds.
    constexpr int longestNumber = 18;
    // Exponents beyond four digits mean nothing to a double, and the parser keeps them in an int.
    constexpr int longestExponent = 4;

    bool fromBase64 (const juce::String& text, juce::MemoryBlock& bytes)
    {
        if (text.isEmpty())
            return false;
        // With `false` the stream replaces the block's contents rather than appending, and `flush`
        // settles the block's size before it is read.
        juce::MemoryOutputStream out (bytes, false);
        const auto decoded = juce::Base64::convertFromBase64 (out, text);
        out.flush();
        return decoded;
    }

    /** A JSON object's members in their order, or nothing when the value is not an object. */
    const juce::NamedValueSet* membersOf (const juce::var& value)
    {
        auto* object = value.getDynamicObject();
        return object != nullptr ? &object->getProperties() : nullptr;
    }

    /** "schema" as an integer, as the framework converts any value, except that a number too
        large for an int counts as 0 (converting it would be undefined). */
    int schemaOf (const juce::var& value)
    {
        if (value.isDouble())
        {
            const auto number = static_cast<double> (value);
            // Doubles are truncated: 1.9 gives 1 and so passes as schema 1, while 3e9 gives 0.
            return std::abs (number) < 1.0e9 ? static_cast<int> (number) : 0;
        }
        return static_cast<int> (value);
    }

    /** An integer as JSON has it (an int or a 64-bit int); anything else counts as 0. */
    juce::int64 integerOf (const juce::var& value)
    {
        // A size written as 1000.0 or 1e3 parses as a double and so counts as 0, which
        // `readRelease` refuses as "no size".
        return value.isInt() || value.isInt64() ? static_cast<juce::int64> (value) : 0;
    }

    juce::var parseJson (const juce::String& text)
    {
        // Text that the check turns down never reaches the parser. That case and a parse error
        // both give a void value, which `membersOf` treats as not an object.
        if (! core_detail::parserCanTake (text, deepestNesting))
            return {};
        juce::var result;
        return juce::JSON::parse (text, result).wasOk() ? result : juce::var();
    }

    /** One product's release, or a refusal message. */
    juce::String readRelease (const juce::String& key, const juce::var& product, const juce::StringArray& hosts, Release& release)
    {
        release.key = key;
        release.name = product["name"].toString();
        release.notes = product["notes"].toString();
        release.page = product["page"].toString();
        const auto version = Version::parse (product["version"].toString());
        // Fields are filled before they are checked, so after a refusal `release` holds partial
        // data; `openManifest` discards it.
        if (! version || release.name.isEmpty())
            return key + ": no name or version";
        release.version = *version;
        if (release.page.isNotEmpty() && ! release.page.startsWith ("https://"))
            return key + ": the page is not https";

        const auto* platforms = membersOf (product["platforms"]);
        if (platforms == nullptr || platforms->isEmpty())
            return key + ": no platforms";

        for (const auto& platform : *platforms)
        {
            // Each refusal names the product and the platform, as in "synth mac: no size", and the
            // first installer that fails ends the whole release.
            const auto label = key + " " + platform.name.toString();
            Installer installer;
            installer.url = platform.value["url"].toString();
            installer.sha256 = platform.value["sha256"].toString();
            installer.minOs = platform.value["min_os"].toString();
            installer.size = integerOf (platform.value["size"]);
            if (! urlAllowed (installer.url, hosts))
                return label + ": the installer is not https on an allowed host";
            if (installer.size < 1 || installer.size > largestInstaller)
                return label + ": no size";
            if (! core_detail::isHex64 (installer.sha256))
                return label + ": no sha256";
            if (installer.minOs.isNotEmpty() && ! Version::parse (installer.minOs))
                return label + ": min_os is not a version";
            release.installers[platform.name.toString()] = installer;
        }
        return {};
    }
}

namespace core_detail
{
    bool isHex64 (const juce::String& text)
    {
        return text.length() == 64 && text.containsOnly ("0123456789abcdef");
    }

    Opened refuse (Refusal refusal, const juce::String& message)
    {
        Opened opened;
        opened.refusal = refusal;
        opened.message = message;
        return opened;
    }

    bool parserCanTake (const juce::String& json, int depth)
    {
        // `digits` counts the current run of digits outside strings; `digitLimit` is 18 for a
        // number and 4 just after an exponent mark.
        int level = 0, digits = 0, digitLimit = longestNumber;
        juce::juce_wchar previous = 0;
        auto inString = false, escaped = false;
        for (auto p = json.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (inString)
            {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
                // Inside a string nothing is counted and `previous` is not updated, so digits and
                // escaped quotes within strings never trip the limits.
                continue;
            }
            if (juce::CharacterFunctions::isDigit (c))
            {
                if (++digits > digitLimit)
                    return false;
            }
            else
            {
                // An exponent is read into a plain int: its digits have a shorter limit.
                const auto exponentMark = (c == 'e' || c == 'E') && (juce::CharacterFunctions::isDigit (previous) || previous == '.');
                // A sign right after the mark keeps the exponent limit; any other non-digit
                // restores 18, and every non-digit restarts the count. In "1.5e+12345", '.' and
                // 'e' reset the count, 'e' sets the limit to 4, '+' keeps it, and the fifth
                // exponent digit returns false. A '.' likewise splits "123.456" into two runs of
                // three.
                const auto exponentSign = (c == '+' || c == '-') && (previous == 'e' || previous == 'E');
                if (exponentMark)
                    digitLimit = longestExponent;
                else if (! exponentSign)
                    digitLimit = longestNumber;
                digits = 0;
            }
            previous = c;

            if (c == '"')
                inString = true;
            else if (c == '-')
            {
                // The parser reads whatever follows a minus sign (after spaces) as digits, a
                // quote included, and would go on into the string behind it.
                auto next = p + 1;
                while (! next.isEmpty() && juce::CharacterFunctions::isWhitespace (*next))
                    ++next;
                // At the end of the text the pointer reads 0, which is not a digit, so a trailing
                // minus is refused too.
                if (! juce::CharacterFunctions::isDigit (*next))
                    return false;
            }
            else if (c == '[' || c == '{')
            {
                if (++level > depth)
                    return false;
            }
            else if (c == ']' || c == '}')
                level = std::max (0, level - 1);
        }
        return true;
    }
}

Opened openManifest (const juce::String& text, const std::array<std::uint8_t, 32>& publicKey)
{
    using core_detail::refuse;

    const auto document = parseJson (text);
    // Only the outer object is read before the signature check: its format must equal
    // `manifestFormat`, and its payload must be a JSON string.
    if (membersOf (document) == nullptr || document["format"].toString() != manifestFormat || ! document["payload"].isString())
        return refuse (Refusal::NotManifest, notManifest);

    // A missing or empty signature is told apart from a malformed one: it is refused as Unsigned
    // rather than BadSignature.
    const auto signatureText = document.hasProperty ("signature") ? document["signature"].toString() : juce::String();
    if (signatureText.isEmpty())
        return refuse (Refusal::Unsigned, "the update list is not signed");

    juce::MemoryBlock payload;
    if (! fromBase64 (document["payload"].toString(), payload) || payload.isEmpty())
        return refuse (Refusal::NotManifest, "the update list's payload is not base64");

    juce::MemoryBlock signature;
    if (! fromBase64 (signatureText, signature) || signature.getSize() != static_cast<size_t> (signatureBytes))
        return refuse (Refusal::BadSignature, "the update list's signature is malformed");

    juce::MemoryBlock message;
    // The signed message is the format text, a line feed and the raw payload bytes, so a signature
    // made over another format's text does not verify here.
    message.append (manifestFormat, std::strlen (manifestFormat));
    message.append ("\n", 1);
    message.append (payload.getData(), payload.getSize());
    if (! ed25519Check (static_cast<const std::uint8_t*> (signature.getData()), publicKey, static_cast<const std::uint8_t*> (message.getData()),
                        message.getSize()))
        return refuse (Refusal::BadSignature, "the update list's signature does not verify");

    const auto* bytes = static_cast<const char*> (payload.getData());
    const auto size = static_cast<int> (payload.getSize());
    // Bytes that are not valid UTF-8 are never parsed. They and unparsable JSON both become a void
    // value and are refused as an unknown schema.
    const auto body = juce::CharPointer_UTF8::isValidString (bytes, size) ? parseJson (juce::String::fromUTF8 (bytes, size)) : juce::var();
    if (membersOf (body) == nullptr || schemaOf (body["schema"]) != 1)
        return refuse (Refusal::BadContent, "unknown update list schema");

    Opened opened;
    opened.manifest.issued = body["issued"].toString();
    // Hosts that are not strings, are empty or contain upper-case letters are dropped without a
    // message; only an empty result is refused.
    if (const auto* hosts = body["allowed_hosts"].getArray())
        for (const auto& host : *hosts)
            if (host.isString() && host.toString().isNotEmpty() && host.toString() == host.toString().toLowerCase())
                opened.manifest.allowedHosts.add (host.toString());
    if (opened.manifest.allowedHosts.isEmpty())
        return refuse (Refusal::BadContent, "the update list names no download hosts");

    const auto* products = membersOf (body["products"]);
    if (products == nullptr)
        return refuse (Refusal::BadContent, "the update list has no products");
    for (const auto& product : *products)
    {
        Release release;
        // Products are read in their order in the list, and the first refusal ends the whole
        // manifest. An empty products object gives a manifest with no products.
        if (const auto refusal = readRelease (product.name.toString(), product.value, opened.manifest.allowedHosts, release); refusal.isNotEmpty())
            return refuse (Refusal::BadContent, refusal);
        opened.manifest.products[release.key] = release;
    }
    return opened;
}

} // namespace orvelworks::update
