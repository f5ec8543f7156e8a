// The LV2 entry point hosts look up. It hands out the framework's own descriptor (its wrapper is
// compiled with its entry point renamed to juceLv2Descriptor, see cmake/PluginFormats.cmake) with
// one change: an instance is made from the host's features read tolerantly, so that a host which
// sizes its block-length options by its own integers still gets the plug-in. Everything else, the
// state and the framework's own extension data among it, is the framework's.

#include "formats/lv2/Lv2TolerantFeatures.h"

#include <lv2/core/lv2.h>

extern "C" const LV2_Descriptor* juceLv2Descriptor (uint32_t index);

namespace
{
    LV2_Handle instantiateTolerantly (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
    {
        const auto* framework = juceLv2Descriptor (0);
        const Lv2TolerantFeatures tolerant (features);
        return framework->instantiate (framework, sampleRate, bundlePath, tolerant.get());
    }
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    const auto* framework = juceLv2Descriptor (index);
    if (framework == nullptr || index != 0)
        return framework;

    static const LV2_Descriptor descriptor = [framework]
    {
        auto ours = *framework;
        ours.instantiate = instantiateTolerantly;
        return ours;
    }();
    return &descriptor;
}
