#pragma once

#include <string>

namespace wrtx::lv2
{

/** The LV2 bundle's data, written from the port layouts, the parameter table and the factory
    presets, so that what hosts read is what the binary does:
    - manifest.ttl: the two plug-ins, the editor and the presets, and where each is described;
    - dsp.ttl: each plug-in's ports (a control port per parameter with its range, default, unit
      and hints, the enabled, free-wheeling, latency and MIDI ports), port groups and features;
    - ui.ttl: the editor and what it needs of a host;
    - presets.ttl: the factory presets as port values by symbol, each with its program number. */
struct BundleData
{
    /** `binary` is the plug-in binary's file name within the bundle. */
    static std::string manifest (const std::string& binary);
    static std::string plugins();
    static std::string ui();
    static std::string presets();
};

} // namespace wrtx::lv2
