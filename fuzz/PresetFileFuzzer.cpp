// Feeds arbitrary bytes to the preset-file check and load. Neither may crash or hang, and a file
// the check refuses must leave the processor exactly as it was.

#include "fuzz/FuzzedProcessor.h"
#include "presets/PresetFile.h"

#include <cstdlib>

namespace
{

    const juce::File& scratchFile()
    {
        static const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                     .getChildFile ("wraithtone-fuzz-" + juce::String (juce::Time::currentTimeMillis()) + ".wraithtonepreset");
        return file;
    }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace wrtx::fuzzing;
    auto& p = processor();
    const auto& file = scratchFile();
    file.deleteFile();
    if (size > 0)
        file.replaceWithData (data, size);
    else
        file.create();

    const auto before = stateOf (p);
    const auto checked = WRTXPresetFile::check (file);
    const auto loaded = WRTXPresetFile::load (p, file);

    if (checked.ok != loaded.ok)
        std::abort();  // check and load disagree
    if (! loaded.ok && stateOf (p) != before)
        std::abort();  // a refused file changed the processor
    return 0;
}
