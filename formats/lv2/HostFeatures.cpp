/*
 * Reads what the plug-in takes from a host's feature array: find walks the null-terminated list
 * for a URI, and read uses it for the URID map and then, through that map, the block-length
 * options, decoded by integerOption whatever integer size the host chose. Without a usable map or
 * without options, read returns what it has so far.
 */
#include "formats/lv2/HostFeatures.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <cstdint>
#include <cstring>

namespace wrtx::lv2
{

namespace
{
    // Accepts an atom:Int of 4 bytes, or an atom:Int or atom:Long of 8; any other pairing, or no
    // value, gives nothing. memcpy reads the bytes without assuming their alignment.
    std::optional<long long> integerOption (const LV2_Options_Option& option, LV2_URID atomInt, LV2_URID atomLong) noexcept
    {
        if (option.value == nullptr)
            return std::nullopt;
        if (option.type == atomInt && option.size == sizeof (std::int32_t))
        {
            std::int32_t value = 0;
            std::memcpy (&value, option.value, sizeof (value));
            return value;
        }
        if ((option.type == atomInt || option.type == atomLong) && option.size == sizeof (std::int64_t))
        {
            std::int64_t value = 0;
            std::memcpy (&value, option.value, sizeof (value));
            return value;
        }
        return std::nullopt;
    }
} // namespace

const void* HostFeatures::find (const LV2_Feature* const* features, const char* uri) noexcept
{
    // A null array reads as empty; a feature with a null URI is passed over.
    for (auto* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if ((*feature)->URI != nullptr && std::strcmp ((*feature)->URI, uri) == 0)
            return (*feature)->data;
    return nullptr;
}

HostFeatures HostFeatures::read (const LV2_Feature* const* features) noexcept
{
    HostFeatures read;
    const auto* map = static_cast<const LV2_URID_Map*> (find (features, LV2_URID__map));
    if (map == nullptr || map->map == nullptr)
        return read;
    read.map = map;

    const auto* options = static_cast<const LV2_Options_Option*> (find (features, LV2_OPTIONS__options));
    if (options == nullptr)
        return read;

    const auto urid = [map] (const char* uri) { return map->map (map->handle, uri); };
    const auto maxBlockLength = urid (LV2_BUF_SIZE__maxBlockLength), nominalBlockLength = urid (LV2_BUF_SIZE__nominalBlockLength);
    const auto atomInt = urid (LV2_ATOM__Int), atomLong = urid (LV2_ATOM__Long);

    std::optional<long long> largest, nominal;
    // The list ends at a zero key or a null value, whichever comes first.
    for (auto* option = options; option->key != 0 && option->value != nullptr; ++option)
    {
        if (option->key == maxBlockLength)
            largest = integerOption (*option, atomInt, atomLong);
        else if (option->key == nominalBlockLength)
            nominal = integerOption (*option, atomInt, atomLong);
    }

    // The largest block the host will hand over, or failing that the usual one.
    const auto length = largest.has_value() ? largest : nominal;
    // Example: a largest length of 4096 is kept, while 0, a negative or 2097152 (above 1 << 20)
    // leaves maxBlockLength empty; a largest in a type that cannot be decoded leaves it empty, so
    // nominal is used.
    if (length.has_value() && *length > 0 && *length <= longestBlock)
        read.maxBlockLength = static_cast<int> (*length);
    return read;
}

} // namespace wrtx::lv2
