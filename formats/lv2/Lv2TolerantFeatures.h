#pragma once

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>

#include <vector>

/** A host's LV2 features with its block-length options read tolerantly, for the framework's
    instantiate, which accepts an integer option only in the exact size of its type. Some hosts
    (Audacity 3.2 among them) pass the buffer-size options as atom:Int holding 8 bytes, the size of
    their own size_t: such an option is handed on as the atom:Long it really is, when its value is
    a block length that makes sense. Every other feature and option is passed as the host gave it.

    Lives for the length of one instantiate call; allocates, as instantiate may. */
class Lv2TolerantFeatures
{
public:
    explicit Lv2TolerantFeatures (const LV2_Feature* const* hostFeatures);

    Lv2TolerantFeatures (const Lv2TolerantFeatures&) = delete;
    Lv2TolerantFeatures& operator= (const Lv2TolerantFeatures&) = delete;

    /** The features to hand on: the host's own when nothing needed mending. */
    const LV2_Feature* const* get() const noexcept;

    /** The largest block length an option may name and still be read. */
    static constexpr long long longestBlock = 1 << 20;

private:
    const LV2_Feature* const* host;
    std::vector<LV2_Options_Option> options;
    LV2_Feature optionsFeature {};
    std::vector<const LV2_Feature*> features;
};
