// Writes the fuzzers' starting points: a saved state with every member, a preset file, and a
// signed update list (whole, and its payload for the fuzzer to sign).

#include "fuzz/FuzzKeys.h"
#include "plugin/PluginProcessor.h"
#include "presets/PresetFile.h"

#include <filesystem>

namespace
{
    bool writeManifestSeeds (const juce::File& folder)
    {
        const juce::String payload = R"({ "schema": 1, "issued": "2026-12-01", "allowed_hosts": ["dl.orvelworks.com"],
  "products": { "Wraithtone Effect": { "name": "Palewick Wraithtone Effect", "notes": "Notes.", "page": "https://orvelworks.com/w",
    "version": "1.2.0", "platforms": { "mac-universal": { "url": "https://dl.orvelworks.com:443/w.pkg", "size": 4294967296,
      "sha256": "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff", "min_os": "12.0" } } } } })";
        const auto whole = ManifestSigner::sign (juce::MemoryBlock (payload.toRawUTF8(), payload.getNumBytesAsUTF8()),
                                                 wrtx::fuzzing::manifestKeys().secretKey);
        // The first byte picks the fuzzer's way in: 0 the whole list, 1 a payload to sign.
        const auto seed = [&folder] (const char* name, char way, const juce::String& text)
        {
            juce::MemoryBlock bytes (&way, 1);
            bytes.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
            return folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
        };
        return seed ("manifest.json", 0, whole) && seed ("payload.json", 1, payload);
    }
}

int main (int argc, char** argv)
{
    if (argc < 3)
        return 2;

    const juce::ScopedJuceInitialiser_GUI juceRunning;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // The three seed writers run at once and share the corpus folder above theirs: whichever
    // makes it second must take it as made (the framework's createDirectory fails then).
    std::error_code ignored;
    std::filesystem::create_directories (folder.getFullPathName().toStdString(), ignored);
    if (! folder.isDirectory())
        return 1;
    const juce::String which (argv[2]);
    if (which == "ManifestFuzzer")
        return writeManifestSeeds (folder) ? 0 : 1;

    WRTXProcessor p;
    p.setCurrentProgram (4);
    p.getParameterTree().getParameter ("haunt")->setValueNotifyingHost (0.3f);
    p.selectCompareSlot (WRTXProcessor::Slot::B);
    p.getParameterTree().getParameter ("drift")->setValueNotifyingHost (0.9f);

    if (which == "StateFuzzer")
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        return folder.getChildFile ("state.bin").replaceWithData (state.getData(), state.getSize()) ? 0 : 1;
    }

    return WRTXPresetFile::save (p, folder.getChildFile ("seed.wraithtonepreset")).ok ? 0 : 1;
}
