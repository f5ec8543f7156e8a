#pragma once

#include "update/Manifest.h"

#include <optional>

namespace orvelworks::update
{

/** What an update list means for this build. */
struct Verdict
{
    enum class Kind
    {
        UpToDate = 0,
        UpdateAvailable = 1,
        NotListed = 2,
        NoInstaller = 3,
        OsTooOld = 4
    };

    Kind kind = Kind::NotListed;
    Version current;
    Release release;      // empty when the product is not listed
    Installer installer;  // empty unless one was found for the platform
};

/** The verdict for a product and platform: up to date unless the listed release is newer; then
    the platform's installer, if the system (when known) is new enough for it. */
Verdict evaluate (const Manifest& manifest, const juce::String& productKey, const Version& current, const juce::String& platform,
                  const std::optional<Version>& osVersion);

/** The running system's version, from the framework's operating-system name ("Mac OSX 14.4.1"):
    the last word that starts with a digit, parsed; nothing when there is none or it does not
    parse (the framework names Linux without a version). */
std::optional<Version> thisOsVersion();

/** The same rule for any such name. */
std::optional<Version> osVersionIn (const juce::String& systemName);

} // namespace orvelworks::update
