// Feeds arbitrary bytes to the update list's reader. The first byte chooses the way in: 0, the
// bytes are the whole list as the server sent it; 1, the bytes are a payload that the fuzzer signs
// with its own key, so that every check after the signature's is reached. Nothing may crash or
// hang, and an accepted list must hold only what the checks allow.

#include "fuzz/FuzzKeys.h"
#include "update/ManifestReader.h"
#include "update/UrlRules.h"

#include <cstdlib>

namespace
{
    void require (bool condition)
    {
        if (! condition)
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace orvelworks::update;
    if (size == 0)
        return 0;
    const auto signPayload = (data[0] & 1) != 0;
    const auto* bytes = reinterpret_cast<const char*> (data + 1);
    const auto length = size - 1;
    const auto& keys = wrtx::fuzzing::manifestKeys();

    Opened opened;
    if (signPayload)
        opened = openManifest (ManifestSigner::sign (juce::MemoryBlock (bytes, length), keys.secretKey), keys.publicKey);
    else if (juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (length)))  // the checker hands over valid text only
        opened = openManifest (juce::String::fromUTF8 (bytes, static_cast<int> (length)), keys.publicKey);
    else
        return 0;

    require (opened.message.isEmpty() == (opened.refusal == Refusal::None));
    if (opened.refusal != Refusal::None)
    {
        require (opened.manifest.products.empty() && opened.manifest.allowedHosts.isEmpty());
        return 0;
    }

    require (! opened.manifest.allowedHosts.isEmpty());
    for (const auto& host : opened.manifest.allowedHosts)
        require (host.isNotEmpty() && host == host.toLowerCase());
    for (const auto& [key, release] : opened.manifest.products)
    {
        require (key == release.key && release.name.isNotEmpty() && ! release.version.isEmpty());
        require (release.page.isEmpty() || release.page.startsWith ("https://"));
        require (! release.installers.empty());
        for (const auto& [platform, installer] : release.installers)
        {
            require (urlAllowed (installer.url, opened.manifest.allowedHosts));
            require (installer.size >= 1 && installer.size <= (juce::int64 (1) << 32));
            require (core_detail::isHex64 (installer.sha256));
        }
    }
    return 0;
}
