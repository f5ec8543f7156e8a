// Feeds arbitrary bytes to the processor as a host's saved state. The processor must never crash
// or hang, and a blob it refuses must leave it exactly as it was.

#include "plugin/PluginProcessor.h"
#include "plugin/XmlGuard.h"

#include <cstdlib>

namespace
{
    WRTXProcessor& processor()
    {
        // Made once and never destroyed: the fuzzer keeps calling until the process ends.
        static auto* juceRunning = new juce::ScopedJuceInitialiser_GUI();
        static auto* instance = new WRTXProcessor();
        juce::ignoreUnused (juceRunning);
        return *instance;
    }

    juce::MemoryBlock stateOf (WRTXProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = processor();
    const auto before = stateOf (p);
    const auto accepted = XmlGuard::readStateBlob (data, static_cast<int> (size));

    p.setStateInformation (data, static_cast<int> (size));

    if ((accepted == nullptr || ! accepted->hasTagName ("Wraithtone")) && stateOf (p) != before)
        std::abort();  // a refused state changed the processor
    return 0;
}
