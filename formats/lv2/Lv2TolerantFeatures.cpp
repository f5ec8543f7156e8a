/*
 * Builds, only when needed, a copy of the host's features whose options have each 8-byte atom:Int
 * block length in range retyped as atom:Long. In that copy, the options feature points at the
 * owned options vector and every other pointer is the host's own. get() returns the copy, or the
 * host's array when nothing was retyped, so the object must outlive the instantiate call it feeds.
 */
#include "formats/lv2/Lv2TolerantFeatures.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace
{
    const void* featureData (const LV2_Feature* const* features, const char* uri)
    {
        for (auto* feature = features; feature != nullptr && *feature != nullptr; ++feature)
            if (std::strcmp ((*feature)->URI, uri) == 0)
                return (*feature)->data;
        return nullptr;
    }
} // namespace

Lv2TolerantFeatures::Lv2TolerantFeatures (const LV2_Feature* const* hostFeatures) : host (hostFeatures)
{
    const auto* map = static_cast<const LV2_URID_Map*> (featureData (host, LV2_URID__map));
    const auto* given = static_cast<const LV2_Options_Option*> (featureData (host, LV2_OPTIONS__options));
    if (map == nullptr || map->map == nullptr || given == nullptr)
        return;

    const auto urid = [map] (const char* uri) { return map->map (map->handle, uri); };
    // Four keys count as block lengths: max, min, nominal and sequence size.
    const LV2_URID blockLengths[] { urid (LV2_BUF_SIZE__maxBlockLength), urid (LV2_BUF_SIZE__minBlockLength),
                                    urid (LV2_BUF_SIZE__nominalBlockLength), urid (LV2_BUF_SIZE__sequenceSize) };
    const auto atomInt = urid (LV2_ATOM__Int), atomLong = urid (LV2_ATOM__Long);

    auto mended = false;
    for (auto* option = given; option->value != nullptr; ++option)  // where the framework stops too
    {
        auto copy = *option;
        const auto isBlockLength = std::find (std::begin (blockLengths), std::end (blockLengths), option->key) != std::end (blockLengths);

        if (isBlockLength && option->type == atomInt && option->size == sizeof (std::int64_t) && option->value != nullptr)
        {
            std::int64_t length = 0;
            std::memcpy (&length, option->value, sizeof (length));
            // Example: 8 bytes holding 1024 become an atom:Long; 0, or more than 1048576, stays
            // the host's atom:Int.
            if (length > 0 && length <= longestBlock)
            {
                copy.type = atomLong;
                mended = true;
            }
        }
        options.push_back (copy);
    }

    // With nothing retyped, the vectors are emptied and get() falls back to the host's array.
    if (! mended)
    {
        options.clear();
        return;
    }

    // The terminator, with key 0 and a null value, ends the list for its reader.
    options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
    optionsFeature = { LV2_OPTIONS__options, options.data() };
    // Same order and members as the host's array, with only the options feature swapped; the
    // trailing nullptr ends it.
    for (auto* feature = host; *feature != nullptr; ++feature)
        features.push_back (std::strcmp ((*feature)->URI, LV2_OPTIONS__options) == 0 ? &optionsFeature : *feature);
    features.push_back (nullptr);
}

const LV2_Feature* const* Lv2TolerantFeatures::get() const noexcept
{
    return features.empty() ? host : features.data();
}
