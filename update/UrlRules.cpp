/*
 * Checks download addresses against an https-only host list and extracts their host. Both go
 * through authorityOf, so they agree on what the host is.
 */
#include "update/UrlRules.h"

namespace orvelworks::update
{

namespace
{
    constexpr const char* scheme = "https://";

    /** After the first "://", up to the first "/", then "?", then "#". */
    juce::String authorityOf (const juce::String& url)
    {
        return url.fromFirstOccurrenceOf ("://", false, false)
            .upToFirstOccurrenceOf ("/", false, false)
            .upToFirstOccurrenceOf ("?", false, false)
            .upToFirstOccurrenceOf ("#", false, false);
    }
}

juce::String hostOf (const juce::String& url)
{
    const auto authority = authorityOf (url).toLowerCase();
    return authority.contains (":") ? authority.upToLastOccurrenceOf (":", false, false) : authority;
}

bool urlAllowed (const juce::String& url, const juce::StringArray& hosts)
{
    if (! url.startsWith (scheme))
        return false;

    const auto authority = authorityOf (url);
    if (authority.isEmpty() || authority.containsAnyOf ("@\\ %"))
        return false;
    if (url.containsAnyOf ("\r\n\t "))
        return false;

    const auto lower = authority.toLowerCase();
    auto host = lower;
    if (lower.contains (":"))
    {
        const auto port = lower.fromLastOccurrenceOf (":", false, false);
        // Only the exact text "443" passes, so "0443" is rejected.
        if (port.isEmpty() || ! port.containsOnly ("0123456789") || port != "443")
            return false;
        host = lower.upToLastOccurrenceOf (":", false, false);
    }
    // Membership is exact, so "cdn.example.com" does not match "example.com". The list must hold
    // lower-case names, because the host has been lower-cased.
    return host.isNotEmpty() && hosts.contains (host);
}

} // namespace orvelworks::update
