#pragma once

#include <lv2/urid/urid.h>

#include <string>
#include <vector>

namespace wrtx::testing
{

/** A host's URID map, as the tests that call the LV2 binary's entry points give it. */
struct UridMap
{
    std::vector<std::string> uris;
    LV2_URID_Map feature { this, &UridMap::map };

    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& known = static_cast<UridMap*> (handle)->uris;
        for (size_t i = 0; i < known.size(); ++i)
            if (known[i] == uri)
                return static_cast<LV2_URID> (i + 1);
        known.emplace_back (uri);
        return static_cast<LV2_URID> (known.size());
    }

    LV2_URID operator() (const char* uri) { return map (this, uri); }
};

} // namespace wrtx::testing
