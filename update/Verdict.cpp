/*
 * Decides what a manifest means for this build. It looks up the product, compares its release with
 * the current version, picks the platform's installer, then checks that installer's minimum system
 * version. osVersionIn pulls a version from a system name, for the comparison.
 */
#include "update/Verdict.h"

namespace orvelworks::update
{

Verdict evaluate (const Manifest& manifest, const juce::String& productKey, const Version& current, const juce::String& platform,
                  const std::optional<Version>& osVersion)
{
    using Kind = Verdict::Kind;
    Verdict verdict;
    verdict.current = current;

    const auto product = manifest.products.find (productKey);
    // The verdict keeps its default NotListed kind and an empty release.
    if (product == manifest.products.end())
        return verdict;

    verdict.release = product->second;
    // Equal counts as up to date: listed "1.2" against current "1.2.0" compares 0.
    if (verdict.release.version.compare (current) <= 0)
    {
        verdict.kind = Kind::UpToDate;
        return verdict;
    }

    const auto installer = verdict.release.installers.find (platform);
    if (installer == verdict.release.installers.end())
    {
        verdict.kind = Kind::NoInstaller;
        return verdict;
    }

    verdict.installer = installer->second;
    // An empty or unparseable minOs gives no minimum, so no system is too old for it.
    const auto minimum = verdict.installer.minOs.isNotEmpty() ? Version::parse (verdict.installer.minOs) : std::nullopt;
    // The system is too old only when both versions are known, e.g. 13.6 against a minimum of
    // 14.0. Otherwise the update is available.
    verdict.kind = osVersion && minimum && osVersion->compare (*minimum) < 0 ? Kind::OsTooOld : Kind::UpdateAvailable;
    return verdict;
}

std::optional<Version> osVersionIn (const juce::String& systemName)
{
    const auto words = juce::StringArray::fromTokens (systemName, " ", "");
    // Scans from the last word backwards, so "Mac OSX 14.4.1" yields "14.4.1".
    for (int i = words.size(); --i >= 0;)
        if (juce::CharacterFunctions::isDigit (words[i][0]))
            return Version::parse (words[i]);
    return std::nullopt;
}

std::optional<Version> thisOsVersion()
{
    return osVersionIn (juce::SystemStats::getOperatingSystemName());
}

} // namespace orvelworks::update
