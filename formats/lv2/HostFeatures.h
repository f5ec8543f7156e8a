#pragma once

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <optional>

namespace wrtx::lv2
{

/** What the plug-in takes from a host's features, none of which it requires: the URID map (without
    it the plug-in runs with MIDI and its saved state off) and the block length the host will use at
    most. Hosts size their options their own way: a length is read as an atom:Int of 4 bytes, an
    atom:Int holding 8 bytes (Audacity 3.2 passes its size_t so) or an atom:Long, and one that
    makes no sense (none, or more than a host could hand over) is left out. */
struct HostFeatures
{
    const LV2_URID_Map* map = nullptr;
    std::optional<int> maxBlockLength;

    /** The largest block length an option may name and still be read. */
    static constexpr long long longestBlock = 1 << 20;

    static HostFeatures read (const LV2_Feature* const* features) noexcept;

    /** The data of the feature with this URI, or nullptr. */
    static const void* find (const LV2_Feature* const* features, const char* uri) noexcept;
};

} // namespace wrtx::lv2
