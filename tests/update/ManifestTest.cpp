/*
 * Tests how a signed update list is opened. The outer envelope is checked first, then the
 * signature against a fixed test public key, then the payload's schema, hosts, products and
 * installers. The first refusal found is reported with its kind and message, and no manifest data
 * is kept. The helpers either sign a payload through ManifestSigner or build the envelope by hand
 * with a chosen signature, so each stage can be reached on its own. Later tests cover Version
 * parsing and ordering, the URL host rules, verdicts for a product, platform and system version,
 * reading a version out of a system name, and how secret key files are written and read under file
 * permissions.
 */
#include "tools/sign/ManifestSigner.h"
#include "update/ManifestReader.h"
#include "update/UrlRules.h"
#include "update/Verdict.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

using namespace orvelworks::update;

namespace
{
    /** The tests' own key pair, never the product's. */
    const ManifestSigner::KeyPair& testKeys()
    {
        // The function-local static builds the pair once, on first call, and every test in this
        // file shares it; signing and opening both go through it, so they always agree on the key.
        static const auto pair = ManifestSigner::keyPairFromSeed ({ 7, 7, 7 });
        return pair;
    }

    // A well-formed installer entry: an https URL on the one allowed host, a nonzero size, 64
    // lowercase hex digits and a min_os that parses as a version. The failing cases below are made
    // by replacing parts of this text.
    const juce::String goodInstaller = R"({ "url": "https://dl.orvelworks.com/w/Wraithtone-1.2.0.pkg", "size": 1048576,
        "sha256": "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff", "min_os": "12.0" })";

    /** A payload with one product whose installer for "mac-universal" is `installer`. */
    juce::String payloadWith (const juce::String& installer, const juce::String& hosts = R"(["dl.orvelworks.com"])")
    {
        // Plain string splicing, not JSON building: `hosts` and `installer` go in raw, so a caller
        // can insert values of the wrong type, such as a number inside the host list, to reach a
        // particular refusal.
        return R"({ "schema": 1, "issued": "2026-12-01", "allowed_hosts": )" + hosts + R"(,
            "products": { "Wraithtone Effect": { "name": "Palewick Wraithtone Effect", "notes": "Quieter hiss.",
            "page": "https://orvelworks.com/wraithtone", "version": "1.2.0", "platforms": { "mac-universal": )" + installer + " } } } }";
    }

    // The UTF-8 bytes of the text without a terminating null, which is the form that
    // ManifestSigner::sign and signatureOf take.
    juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

    // Produces a complete envelope signed with the test secret key; listWith is used instead when
    // the test must choose the signature itself.
    juce::String signedList (const juce::String& payload) { return ManifestSigner::sign (bytesOf (payload), testKeys().secretKey); }

    // Opens against the test public key, so any list signed by another key fails at the signature
    // stage.
    Opened open (const juce::String& manifest) { return openManifest (manifest, testKeys().publicKey); }

    juce::String listWith (const juce::String& payload, const juce::String& signature)
    {
        // Builds the envelope by hand: the format line, the payload in base64, and the caller's
        // signature string inserted unescaped, so that malformed or mismatched signatures can
        // reach openManifest.
        return R"({ "format": "orvel-update-manifest/1", "payload": ")" + juce::Base64::toBase64 (payload.toRawUTF8(), payload.getNumBytesAsUTF8())
               + R"(", "signature": ")" + signature + "\" }";
    }

    juce::String signatureOf (const juce::MemoryBlock& message)
    {
        // Signs the raw bytes directly with libsodium's detached signature, bypassing
        // ManifestSigner. The "signed without the format line" case depends on this: a signature
        // over the bare payload must not verify, which shows that the signer covers more than the
        // payload bytes.
        std::array<unsigned char, crypto_sign_BYTES> signature {};
        crypto_sign_detached (signature.data(), nullptr, static_cast<const unsigned char*> (message.getData()), message.getSize(),
                              testKeys().secretKey.data());
        return juce::Base64::toBase64 (signature.data(), signature.size());
    }

    // Base64 of `count` bytes from a zero-filled MemoryBlock. Counts of 63 and 65 give signatures
    // of the wrong decoded length, and 64 gives one of the right length that does not verify.
    juce::String base64OfBytes (int count) { return juce::Base64::toBase64 (juce::MemoryBlock (static_cast<size_t> (count), true).getData(), static_cast<size_t> (count)); }
}

// Opens a list built from goodInstaller and checks each parsed field. It then shows that an empty
// products object is accepted, whereas a missing products key is refused in the next test.
TEST (Manifest, ASignedListOpensWithEveryField)
{
    const auto opened = open (signedList (payloadWith (goodInstaller)));
    // ASSERT rather than EXPECT, so that the field checks never run on a refused manifest; the
    // streamed message says why it was refused.
    ASSERT_EQ (opened.refusal, Refusal::None) << opened.message;
    EXPECT_EQ (opened.message, "");
    const auto& manifest = opened.manifest;
    EXPECT_EQ (manifest.issued, "2026-12-01");
    EXPECT_EQ (manifest.allowedHosts, juce::StringArray ("dl.orvelworks.com"));
    // Counting before calling at() makes a missing product fail this assertion instead of at()
    // throwing std::out_of_range.
    ASSERT_EQ (manifest.products.count ("Wraithtone Effect"), 1u);
    const auto& release = manifest.products.at ("Wraithtone Effect");
    EXPECT_EQ (release.name, "Palewick Wraithtone Effect");
    EXPECT_EQ (release.notes, "Quieter hiss.");
    // The version is compared in its printed form; "1.2.0" stays "1.2.0".
    EXPECT_EQ (release.version.toString(), "1.2.0");
    const auto& installer = release.installers.at ("mac-universal");
    EXPECT_EQ (installer.size, 1048576);
    EXPECT_EQ (installer.minOs, "12.0");

    // No products at all is a valid, empty list.
    const auto empty = open (signedList (R"({ "schema": 1, "allowed_hosts": ["dl.orvelworks.com"], "products": {} })"));
    // The products key is present but empty here; without the key the list is refused with "the
    // update list has no products".
    EXPECT_EQ (empty.refusal, Refusal::None);
    EXPECT_TRUE (empty.manifest.products.empty());
}

// Each case must get one particular Refusal and message, and the returned manifest must hold
// neither products nor hosts. Read together, the cases show the order of checks: the envelope
// shape, then whether a signature is present, then payload base64, then signature length and
// verification, then the payload's content.
TEST (Manifest, EveryRefusalHasItsReasonAndKeepsNothing)
{
    const auto payload = payloadWith (goodInstaller);
    // tampered starts as a properly signed list. The block below swaps in a payload with a
    // same-length, one-letter change while keeping the original signature.
    auto tampered = signedList (payload);
    {
        // One byte of the payload changed under the same signature.
        auto changed = payload.replace ("Quieter", "Quietes");
        // The signature is taken from the signed envelope as its base64 string, so it can be
        // reused unchanged.
        const auto signature = juce::JSON::parse (tampered)["signature"].toString();
        tampered = listWith (changed, signature);
    }
    // Only the payload bytes. A signature over these alone must not open a list, even though the
    // payload is the same.
    juce::MemoryBlock bare = bytesOf (payload);  // signed without the format line

    // `what` names the case in failure output, since the loop's assertions are shared by every
    // case.
    struct Case { const char* what; juce::String text; Refusal refusal; juce::String message; };
    // Some cases show where a failure lands. A bad payload with a signature present is
    // NotManifest, so the payload is decoded before the signature is judged. A signed payload that
    // isn't JSON, a huge schema value and a twenty-digit size all report "unknown update list
    // schema". Host entries that are capitalised, numeric or empty are all dropped, leaving "names
    // no download hosts". The version "1.2.x" gives "no name or version".
    const Case cases[] = {
        { "not JSON", "hello", Refusal::NotManifest, "not a Orvelworks update manifest" },
        { "an array", "[1, 2]", Refusal::NotManifest, "not a Orvelworks update manifest" },
        { "another format", R"({ "format": "orvel-update-manifest/2", "payload": "e30=", "signature": "x" })", Refusal::NotManifest, "not a Orvelworks update manifest" },
        { "payload not a string", R"({ "format": "orvel-update-manifest/1", "payload": 3, "signature": "x" })", Refusal::NotManifest, "not a Orvelworks update manifest" },
        { "nested deeper than a stack", "{\"format\": " + juce::String::repeatedString ("[", 200000) + juce::String::repeatedString ("]", 200000) + "}",
          Refusal::NotManifest, "not a Orvelworks update manifest" },
        { "a number of thirty digits", R"({ "format": "orvel-update-manifest/1", "payload": "e30=", "signature": "x", "n": 123456789012345678901234567890 })",
          Refusal::NotManifest, "not a Orvelworks update manifest" },
        { "an exponent of ten digits", R"({ "format": "orvel-update-manifest/1", "payload": "e30=", "signature": "x", "n": 1.5e-9499499999 })",
          Refusal::NotManifest, "not a Orvelworks update manifest" },
        { "a minus sign before a string of digits", R"({ "format": "orvel-update-manifest/1", "payload": "e30=", "signature": "x", "n": -"12345678901234567890123" })",
          Refusal::NotManifest, "not a Orvelworks update manifest" },
        { "no signature", R"({ "format": "orvel-update-manifest/1", "payload": "e30=" })", Refusal::Unsigned, "the update list is not signed" },
        { "empty signature", R"({ "format": "orvel-update-manifest/1", "payload": "e30=", "signature": "" })", Refusal::Unsigned, "the update list is not signed" },
        { "payload not base64", R"({ "format": "orvel-update-manifest/1", "payload": "!!!!", "signature": "AAAA" })", Refusal::NotManifest, "the update list's payload is not base64" },
        { "empty payload", R"({ "format": "orvel-update-manifest/1", "payload": "", "signature": "AAAA" })", Refusal::NotManifest, "the update list's payload is not base64" },
        { "signature not base64", listWith (payload, "@@@@"), Refusal::BadSignature, "the update list's signature is malformed" },
        { "63-byte signature", listWith (payload, base64OfBytes (63)), Refusal::BadSignature, "the update list's signature is malformed" },
        { "65-byte signature", listWith (payload, base64OfBytes (65)), Refusal::BadSignature, "the update list's signature is malformed" },
        { "zero signature", listWith (payload, base64OfBytes (64)), Refusal::BadSignature, "the update list's signature does not verify" },
        { "tampered payload", tampered, Refusal::BadSignature, "the update list's signature does not verify" },
        { "signed without the format line", listWith (payload, signatureOf (bare)), Refusal::BadSignature, "the update list's signature does not verify" },
        { "schema 1e300", signedList (R"({ "schema": 1e300, "allowed_hosts": ["dl.orvelworks.com"], "products": {} })"), Refusal::BadContent,
          "unknown update list schema" },
        { "schema 2", signedList (R"({ "schema": 2, "allowed_hosts": ["dl.orvelworks.com"], "products": {} })"), Refusal::BadContent, "unknown update list schema" },
        { "payload not JSON", signedList ("not json"), Refusal::BadContent, "unknown update list schema" },
        { "a signed size of twenty digits", signedList (payloadWith (goodInstaller.replace ("1048576", "99999999999999999999"))), Refusal::BadContent,
          "unknown update list schema" },
        { "a capitalised host only", signedList (payloadWith (goodInstaller, R"(["Dl.orvelworks.com", 5, ""])")), Refusal::BadContent,
          "the update list names no download hosts" },
        { "no products", signedList (R"({ "schema": 1, "allowed_hosts": ["dl.orvelworks.com"] })"), Refusal::BadContent, "the update list has no products" },
        { "no version", signedList (payloadWith (goodInstaller).replace (R"("version": "1.2.0")", R"("version": "1.2.x")")), Refusal::BadContent,
          "Wraithtone Effect: no name or version" },
        { "http page", signedList (payloadWith (goodInstaller).replace ("https://orvelworks.com/wraithtone", "http://orvelworks.com")), Refusal::BadContent,
          "Wraithtone Effect: the page is not https" },
        { "no platforms", signedList (payloadWith (goodInstaller).replace (R"("mac-universal": )" + goodInstaller, "")), Refusal::BadContent,
          "Wraithtone Effect: no platforms" },
    };
    // Each refusal also checks that the result keeps nothing, so a caller can never act on
    // half-read data.
    for (const auto& c : cases)
    {
        const auto opened = open (c.text);
        EXPECT_EQ (opened.refusal, c.refusal) << c.what;
        EXPECT_EQ (opened.message, c.message) << c.what;
        // Both the products and the hosts must be empty, not just flagged by the refusal.
        EXPECT_TRUE (opened.manifest.products.empty() && opened.manifest.allowedHosts.isEmpty()) << c.what;
    }
    // A valid list opened with a different, value-initialised public key must be refused as
    // BadSignature rather than opened.
    EXPECT_EQ (openManifest (signedList (payload), {}).refusal, Refusal::BadSignature) << "checked against another key";
}

// Each case puts one installer entry into an otherwise valid signed list. An empty expected
// message means it must open with Refusal::None; any other message means BadContent, with the
// message prefixed by `label` (product and platform).
TEST (Manifest, InstallersAreHeldToTheirRules)
{
    // Builds installer JSON with `size` inserted unquoted, so a case can pass a quoted string, a
    // fraction or a negative number as the raw JSON value.
    const auto installer = [] (const juce::String& url, const juce::String& size, const juce::String& sha, const juce::String& minOs)
    {
        return R"({ "url": ")" + url + R"(", "size": )" + size + R"(, "sha256": ")" + sha + R"(", "min_os": ")" + minOs + "\" }";
    };
    const juce::String url = "https://dl.orvelworks.com/w.pkg";
    const juce::String sha = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
    const juce::String label = "Wraithtone Effect mac-universal: ";

    struct Case { juce::String installer; juce::String message; };
    // An explicit port 443 is accepted, and the URL's host matches regardless of case. A size of
    // 4294967296 (2^32) is accepted while 4294967297 is refused, as are zero, quoted, fractional
    // and negative sizes. sha256 must be exactly 64 lowercase hex digits. An empty min_os and "14"
    // are accepted; "fourteen" is not.
    const Case cases[] = {
        { installer ("https://dl.orvelworks.com:443/w.pkg", "1", sha, ""), "" },
        { installer ("https://DL.Orvelworks.com/w.pkg", "4294967296", sha, "14"), "" },
        { installer ("https://dl.orvelworks.com:8443/w.pkg", "1", sha, ""), label + "the installer is not https on an allowed host" },
        { installer ("https://me@dl.orvelworks.com/w.pkg", "1", sha, ""), label + "the installer is not https on an allowed host" },
        { installer ("http://dl.orvelworks.com/w.pkg", "1", sha, ""), label + "the installer is not https on an allowed host" },
        { installer ("https://dl.orvelworks.com/my w.pkg", "1", sha, ""), label + "the installer is not https on an allowed host" },
        { installer ("https://evil.example/w.pkg", "1", sha, ""), label + "the installer is not https on an allowed host" },
        { installer (url, "0", sha, ""), label + "no size" },
        { installer (url, "4294967297", sha, ""), label + "no size" },
        { installer (url, "\"12\"", sha, ""), label + "no size" },
        { installer (url, "12.5", sha, ""), label + "no size" },
        { installer (url, "-5", sha, ""), label + "no size" },
        { installer (url, "1", sha.toUpperCase(), ""), label + "no sha256" },
        { installer (url, "1", sha.dropLastCharacters (1), ""), label + "no sha256" },
        { installer (url, "1", sha, "fourteen"), label + "min_os is not a version" },
    };
    for (const auto& c : cases)
    {
        const auto opened = open (signedList (payloadWith (c.installer)));
        EXPECT_EQ (opened.message, c.message) << c.installer;
        // The expected refusal follows from the message: no message means it opened, any message
        // means BadContent.
        EXPECT_EQ (opened.refusal, c.message.isEmpty() ? Refusal::None : Refusal::BadContent) << c.installer;
    }
}

// Checks isHex64 on its own: exactly 64 characters, each in 0-9 or a-f. "af09" repeated 16 times
// is 64 valid characters; the uppercase form, 63 or 65 characters, and "g" are refused.
TEST (Manifest, HexDigitsAreLowerCaseAndSixtyFour)
{
    EXPECT_TRUE (core_detail::isHex64 (juce::String::repeatedString ("af09", 16)));
    EXPECT_FALSE (core_detail::isHex64 (juce::String::repeatedString ("AF09", 16)));
    EXPECT_FALSE (core_detail::isHex64 (juce::String::repeatedString ("a", 63)));
    EXPECT_FALSE (core_detail::isHex64 (juce::String::repeatedString ("a", 65)));
    EXPECT_FALSE (core_detail::isHex64 (juce::String::repeatedString ("g", 64)));
}

// Version::parse accepts one to four dot-separated numeric parts, surrounding spaces, and a
// leading v or V. Leading zeros are dropped, so " v01.2 " prints "1.2". A seven-digit part is
// refused while 999999 is accepted. Empty parts, a trailing letter, a minus sign, a space inside,
// and a lone "v" are all refused.
TEST (Version, ParsesComparesAndPrints)
{
    struct Case { const char* text; const char* printed; };  // printed "" = refused
    const Case cases[] = {
        { "1.2.3.4", "1.2.3.4" }, { "1", "1" }, { " v01.2 ", "1.2" }, { "V2", "2" }, { "999999.0", "999999.0" },
        { "1.2.3.4.5", "" }, { "1..2", "" }, { ".1", "" }, { "1.", "" }, { "1.2a", "" }, { "1234567", "" }, { "", "" }, { "v", "" },
        { "-1", "" }, { "1 .2", "" },
    };
    for (const auto& c : cases)
    {
        const auto version = Version::parse (c.text);
        // A refused parse prints as the empty string, to match the "" entries in the table.
        EXPECT_EQ (version ? version->toString() : juce::String(), c.printed) << c.text;
    }

    // Dereferences without checking, so it is only given text that parses.
    const auto v = [] (const char* text) { return *Version::parse (text); };
    EXPECT_EQ (v ("1.2").compare (v ("1.2.0")), 0);
    EXPECT_EQ (v ("1.2").compare (v ("1.10")), -1);
    EXPECT_EQ (v ("2").compare (v ("1.9.9.9")), 1);
    EXPECT_EQ (v ("1.0.0.1").compare (v ("1")), 1);
}

// urlAllowed requires a lowercase "https" scheme and a port that is absent or exactly 443. It
// refuses any user part before an @, including ones hidden with %2f or a backslash, and any
// whitespace. The URL's host is matched regardless of case, but only as a whole name: neither a
// suffixed host nor a host name in the path passes. A query or fragment straight after the host is
// allowed.
TEST (UrlRules, OnlyHttpsOnAnAllowedHost)
{
    const juce::StringArray hosts { "dl.orvelworks.com" };
    struct Case { const char* url; bool allowed; };
    const Case cases[] = {
        { "https://dl.orvelworks.com/a.pkg", true }, { "https://dl.orvelworks.com", true }, { "https://dl.orvelworks.com:443/a", true },
        { "https://DL.ORVELWORKS.COM/a", true }, { "https://dl.orvelworks.com?x=1", true }, { "https://dl.orvelworks.com#top", true },
        { "https://dl.orvelworks.com:8443/a", false }, { "https://dl.orvelworks.com:/a", false }, { "https://dl.orvelworks.com:44a/a", false },
        { "https://user@dl.orvelworks.com/a", false }, { "https://dl.orvelworks.com%2f@evil/a", false }, { "https://dl.orvelworks.com\\@evil/a", false },
        { "http://dl.orvelworks.com/a", false }, { "HTTPS://dl.orvelworks.com/a", false }, { "https:///a", false }, { "https://:443/a", false },
        { "https://dl.orvelworks.com/a b", false }, { "https://dl.orvelworks.com/a\tb", false }, { "https://dl.orvelworks.com/a\nb", false },
        { "https://dl.orvelworks.com.evil.example/a", false }, { "https://evil.example/dl.orvelworks.com", false }, { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (urlAllowed (c.url, hosts), c.allowed) << c.url;
    // The allowed list is not lowercased: an entry "DL.orvelworks.com" matches nothing, not even
    // the same name written in lowercase in the URL.
    EXPECT_FALSE (urlAllowed ("https://dl.orvelworks.com/a", { "DL.orvelworks.com" })) << "stored hosts compare exactly";
}

// Runs evaluate over the good manifest (1.2.0, a mac-universal installer with min_os 12.0),
// varying the current version, the platform and the system version.
TEST (Verdict, EveryKind)
{
    const auto manifest = open (signedList (payloadWith (goodInstaller))).manifest;
    const auto v = [] (const char* text) { return *Version::parse (text); };
    const auto key = juce::String ("Wraithtone Effect");

    struct Case { const char* what; juce::String product; const char* current; juce::String platform; std::optional<Version> os; Verdict::Kind kind; };
    // 1.0.0 is older than 1.2.0, so an update is available. 1.2 equals 1.2.0 and 1.3 is newer, so
    // both are UpToDate. 11.7 is below min_os 12.0, giving OsTooOld. An unknown system version
    // does not block the offer. An unlisted platform gives NoInstaller.
    const Case cases[] = {
        { "newer", key, "1.0.0", "mac-universal", v ("14.4.1"), Verdict::Kind::UpdateAvailable },
        { "the same, written shorter", key, "1.2", "mac-universal", v ("14"), Verdict::Kind::UpToDate },
        { "older", key, "1.3", "mac-universal", v ("14"), Verdict::Kind::UpToDate },
        { "not listed", "Other Effect", "1.0", "mac-universal", v ("14"), Verdict::Kind::NotListed },
        { "no installer", key, "1.0", "linux-x86_64", std::nullopt, Verdict::Kind::NoInstaller },
        { "system too old", key, "1.0", "mac-universal", v ("11.7"), Verdict::Kind::OsTooOld },
        { "system unknown", key, "1.0", "mac-universal", std::nullopt, Verdict::Kind::UpdateAvailable },
    };
    for (const auto& c : cases)
    {
        const auto verdict = evaluate (manifest, c.product, v (c.current), c.platform, c.os);
        EXPECT_EQ (verdict.kind, c.kind) << c.what;
        EXPECT_EQ (verdict.current.toString(), v (c.current).toString()) << c.what;
        // The release is filled whenever the product is listed; the installer only for
        // UpdateAvailable and OsTooOld, the two kinds that point at a download.
        EXPECT_EQ (verdict.release.name.isNotEmpty(), c.kind != Verdict::Kind::NotListed) << c.what;
        EXPECT_EQ (verdict.installer.url.isNotEmpty(), c.kind == Verdict::Kind::UpdateAvailable || c.kind == Verdict::Kind::OsTooOld) << c.what;
    }
}

// osVersionIn takes the last word that starts with a digit and parses it as a Version. "macOS 15
// Sequoia" gives 15, because "Sequoia" does not start with a digit. "iOS 17.x" gives nothing,
// because "17.x" fails Version::parse.
TEST (Verdict, TheSystemsVersionIsTheLastWordStartingWithADigit)
{
    struct Case { const char* name; const char* version; };
    const Case cases[] = { { "Mac OSX 14.4.1", "14.4.1" }, { "Windows 10", "10" }, { "Linux", "" }, { "macOS 15 Sequoia", "15" }, { "iOS 17.x", "" } };
    for (const auto& c : cases)
    {
        const auto version = osVersionIn (c.name);
        EXPECT_EQ (version ? version->toString() : juce::String(), c.version) << c.name;
    }
}

// writeSecretKey must create the file with mode 0600 and refuse if the file already exists.
// readSecretKey must refuse a file that the group or others can read, and one whose contents are
// not a key.
TEST (Signer, SecretKeysArePrivateAndNeverOverwritten)
{
    // createTempFile gives a fresh path, which the next line turns into a folder.
    const auto folder = juce::File::createTempFile ("keys");
    ASSERT_TRUE (folder.createDirectory());
    const auto keyFile = folder.getChildFile ("secret.key");
    juce::String error;

    ASSERT_TRUE (ManifestSigner::writeSecretKey (keyFile, testKeys().secretKey, error)) << error;
    struct stat status {};
    ASSERT_EQ (::stat (keyFile.getFullPathName().toRawUTF8(), &status), 0);
    // Only the permission bits are compared; 0600 is read and write for the owner alone.
    EXPECT_EQ (status.st_mode & 0777, 0600u) << "made private";
    // A second write to the same path must fail and say why, leaving the existing key in place.
    EXPECT_FALSE (ManifestSigner::writeSecretKey (keyFile, testKeys().secretKey, error));
    EXPECT_TRUE (error.contains ("never overwritten")) << error;

    ManifestSigner::SecretKey read {};
    ASSERT_TRUE (ManifestSigner::readSecretKey (keyFile, read, error)) << error;
    EXPECT_EQ (read, testKeys().secretKey);
    // Reading the key back and deriving its public key must give the test pair's public key, which
    // shows the stored bytes are the whole secret key.
    EXPECT_EQ (ManifestSigner::publicKeyOf (read), testKeys().publicKey);

    // Readable by the group or by others: refused before it is used.
    for (const auto mode : { 0640, 0604 })
    {
        // 0640 adds group read and 0604 adds read for others; each must be refused, with a hint to
        // chmod 600.
        ASSERT_EQ (::chmod (keyFile.getFullPathName().toRawUTF8(), static_cast<mode_t> (mode)), 0);
        EXPECT_FALSE (ManifestSigner::readSecretKey (keyFile, read, error)) << mode;
        EXPECT_TRUE (error.contains ("chmod 600")) << error;
    }
    // Back to 0600 first, so the refusal below can only come from the file's contents.
    ASSERT_EQ (::chmod (keyFile.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (keyFile.replaceWithText ("not a key"));
    ::chmod (keyFile.getFullPathName().toRawUTF8(), 0600);
    EXPECT_FALSE (ManifestSigner::readSecretKey (keyFile, read, error));
    EXPECT_TRUE (error.contains ("is not a secret key")) << error;
    // Removes the folder and the key file inside it.
    folder.deleteRecursively();
}
