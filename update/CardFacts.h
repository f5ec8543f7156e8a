#pragma once

#include <juce_core/juce_core.h>

namespace orvelworks::update
{

/** The steps of checking for, downloading and opening an update, as the card shows them. */
enum class CardState
{
    Idle = 0,
    Checking = 1,
    Current = 2,
    Offer = 3,
    Downloading = 4,
    Verifying = 5,
    ReadyToInstall = 6,
    InstallerOpen = 7,
    Notice = 8
};

/** Everything the card says, for one step: the card is a view of these and nothing else. */
struct CardFacts
{
    CardState state = CardState::Idle;
    juce::String currentVersion;   // this build's
    juce::String releaseName;      // empty: "this plug-in"
    juce::String releaseVersion;
    juce::String releaseNotes;
    juce::String installerPath;    // once downloaded
    juce::String messageTitle, messageBody;
    double progress = 0.0;         // 0...1
    juce::int64 received = 0, size = 0;
};

} // namespace orvelworks::update
