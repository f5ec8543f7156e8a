#pragma once

#include "update/Version.h"

#include <juce_core/juce_core.h>

#include <map>

namespace orvelworks::update
{

/** One downloadable installer, as the signed update list describes it. */
struct Installer
{
    juce::String url;
    juce::int64 size = 0;  // exact length in bytes, 1 ... 2^32
    juce::String sha256;   // 64 lower-case hex digits
    juce::String minOs;    // the oldest system that runs it; may be empty
};

/** One product's latest release. */
struct Release
{
    juce::String key;
    juce::String name;
    juce::String notes;
    juce::String page;  // empty or https
    Version version;
    std::map<juce::String, Installer> installers;  // by platform key
};

/** A signed update list whose every check passed. */
struct Manifest
{
    juce::String issued;
    juce::StringArray allowedHosts;  // lower case
    std::map<juce::String, Release> products;  // by product key
};

/** Why an update list was not accepted. */
enum class Refusal
{
    None = 0,
    NotManifest = 1,
    Unsigned = 2,
    BadSignature = 3,
    BadContent = 4
};

/** What opening an update list gave: the manifest, or the first refusal with its message (a
    lower-case phrase shown inside a sentence). */
struct Opened
{
    Refusal refusal = Refusal::None;
    juce::String message;
    Manifest manifest;
};

} // namespace orvelworks::update
