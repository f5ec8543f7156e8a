/*
 * Keeps downloaded installers in a shared folder under the system's temporary directory. Each
 * download gets a new folder whose name is the product key plus a random suffix, and earlier
 * downloads are removed by matching that prefix. A finished file counts as the installer only when
 * both its size and its lower-case SHA-256 hex match.
 */
#include "update/DownloadFiles.h"

#include <juce_cryptography/juce_cryptography.h>

namespace orvelworks::update
{

juce::File DownloadFiles::updatesFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (updatesFolderName);
}

juce::File DownloadFiles::makeDownloadFolder (const juce::String& productKey)
{
    const auto parent = updatesFolder();
    parent.createDirectory();
    juce::Random random;
    // A fresh name every try; a folder that cannot be made at all (no room, no permission) ends in
    // no folder, and the download then says it could not write.
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const auto folder = parent.getChildFile (productKey + "-" + juce::String::toHexString (random.nextInt64()));
        // `exists` is checked first, so a folder already on disk is never handed out as a new one.
        if (! folder.exists() && folder.createDirectory())
            return folder;
    }
    return {};
}

void DownloadFiles::deleteEarlierDownloads (const juce::String& productKey)
{
    for (const auto& folder : updatesFolder().findChildFiles (juce::File::findDirectories, false, productKey + "-*"))
        folder.deleteRecursively();
}

juce::String DownloadFiles::installerFileName (const juce::String& productKey, const juce::String& version, const juce::String& platform)
{
    // Chosen by the platform key's prefix; any other key, an empty one included, gets the
    // "-Setup.exe" name.
    if (platform.startsWith ("mac"))
        return productKey + "-" + version + ".pkg";
    if (platform.startsWith ("linux"))
        return productKey + "-" + version + ".tar.gz";
    return productKey + "-" + version + "-Setup.exe";
}

juce::String DownloadFiles::sha256Of (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    return juce::SHA256 (in).toHexString().toLowerCase();
}

bool DownloadFiles::matches (const juce::File& file, juce::int64 size, const juce::String& sha256)
{
    // Cheapest checks first: the file is hashed only when it exists and its size matches. The
    // expected checksum is lowered, so upper-case hex also matches.
    return file.existsAsFile() && file.getSize() == size && sha256Of (file) == sha256.toLowerCase();
}

} // namespace orvelworks::update
