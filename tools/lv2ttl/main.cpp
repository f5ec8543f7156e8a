// Writes the LV2 bundle's data (manifest.ttl, dsp.ttl, ui.ttl, presets.ttl) into the bundle's
// folder, from the port layouts, the parameter table and the factory presets: a build step after
// the binary is linked. A file that cannot be written stops the build with its reason.

#include "formats/lv2/BundleData.h"
#include "tools/common/ToolInfo.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>

int main (int argc, char** argv)
{
    const ToolInfo info { "wraithtone-lv2-ttl", "usage: wraithtone-lv2-ttl BUNDLE_FOLDER BINARY_NAME",
                          "Writes the LV2 bundle's data into its folder: the two plug-ins (stereo and mono) with a control\n"
                          "port per parameter, the editor and the factory presets, for the binary of that name (a build step)." };
    if (const auto answered = info.answer (argc, argv); answered >= 0)
        return answered;

    if (argc != 3)
    {
        std::cerr << info.usage << "\n";
        return 2;
    }

    const std::filesystem::path folder (argv[1]);
    const std::string binary (argv[2]);
    namespace data = wrtx::lv2;
    const std::pair<const char*, std::string> files[] { { "manifest.ttl", data::BundleData::manifest (binary) },
                                                        { "dsp.ttl", data::BundleData::plugins() },
                                                        { "ui.ttl", data::BundleData::ui() },
                                                        { "presets.ttl", data::BundleData::presets() } };
    for (const auto& [name, text] : files)
    {
        const auto path = folder / name;
        std::ofstream out (path, std::ios::trunc);
        out << text;
        out.close();
        if (! out)
        {
            std::cerr << path.string() << " cannot be written.\n";
            return 1;
        }
    }
    return 0;
}
