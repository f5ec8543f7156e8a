#pragma once

#include <juce_core/juce_core.h>

namespace orvelworks::update
{

/** Where downloaded installers go: a fresh folder per download inside "Orvelworks Updates" in the
    temporary folder, and the checksum that proves a file is the signed one. */
struct DownloadFiles
{
    static constexpr const char* updatesFolderName = "Orvelworks Updates";

    static juce::File updatesFolder();

    /** A new, empty folder named productKey + "-" + a random 64-bit number in hex; none (the
        empty file) when no folder can be made there. */
    static juce::File makeDownloadFolder (const juce::String& productKey);

    /** Deletes the folders of earlier downloads of the product. */
    static void deleteEarlierDownloads (const juce::String& productKey);

    /** productKey + "-" + version + ".pkg" for a mac platform, otherwise + "-Setup.exe"; the
        Linux package is a ".tar.gz". */
    static juce::String installerFileName (const juce::String& productKey, const juce::String& version, const juce::String& platform);

    /** The SHA-256 of the whole file in 64 lower-case hex digits; empty when it cannot be read. */
    static juce::String sha256Of (const juce::File& file);

    /** Whether the file is exactly the signed installer: its size and its checksum. */
    static bool matches (const juce::File& file, juce::int64 size, const juce::String& sha256);
};

} // namespace orvelworks::update
