// Feeds arbitrary bytes to the processor as a host's saved state. The processor must never crash
// or hang, and a blob it refuses must leave it exactly as it was.

#include "fuzz/FuzzedProcessor.h"
#include "presets/XmlGuard.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace wrtx::fuzzing;
    auto& p = processor();
    const auto before = stateOf (p);
    const auto accepted = XmlGuard::readStateBlob (data, static_cast<int> (size));

    p.setStateInformation (data, static_cast<int> (size));

    if ((accepted == nullptr || ! accepted->hasTagName ("Wraithtone")) && stateOf (p) != before)
        std::abort();  // a refused state changed the processor
    return 0;
}
