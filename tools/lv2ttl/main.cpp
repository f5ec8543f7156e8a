// Mends the LV2 data the framework generated for the plug-in, in place: a build step after the
// framework's own. A failure stops the build with its reason.

#include "tools/common/ToolInfo.h"
#include "tools/lv2ttl/Lv2TurtleFix.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main (int argc, char** argv)
{
    const ToolInfo info { "wraithtone-lv2-ttl", "usage: wraithtone-lv2-ttl BUNDLE/dsp.ttl",
                          "Mends the LV2 data the framework generated for the plug-in, in place: floats for its bounds\n"
                          "and defaults, Type's scale points in its own range (a build step)." };
    if (const auto answered = info.answer (argc, argv); answered >= 0)
        return answered;

    if (argc != 2)
    {
        std::cerr << info.usage << "\n";
        return 2;
    }

    std::stringstream generated;
    {
        std::ifstream in (argv[1]);
        if (! in)
        {
            std::cerr << argv[1] << " cannot be read.\n";
            return 1;
        }
        generated << in.rdbuf();
    }

    std::string mended, error;
    if (! Lv2TurtleFix::mend (generated.str(), mended, error))
    {
        std::cerr << argv[1] << ": " << error << "\n";
        return 1;
    }

    std::ofstream out (argv[1], std::ios::trunc);
    out << mended;
    return out.good() ? 0 : 1;
}
