// Measures the pitch voice's delays at the common host rates and writes them as the engine's
// built-in delay table, so that loading the plug-in at those rates measures nothing.
//
//     wraithtone-measure-delays OUT.cpp

#include "dsp/HostRateVoice.h"
#include "dsp/RbVoice.h"
#include "tools/common/ToolInfo.h"
#include "engine/DelayTable.h"
#include "engine/ShiftDelays.h"

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <sstream>

int main (int argc, char** argv)
{
    const ToolInfo info { "wraithtone-measure-delays", "usage: wraithtone-measure-delays OUT.cpp",
                          "Measures the pitch voice's delays at the common host rates and writes them as the engine's\n"
                          "built-in delay table (a build step: about 15 s)." };
    if (const auto answered = info.answer (argc, argv); answered >= 0)
        return answered;

    if (argc != 2)
    {
        std::fprintf (stderr, "usage: wraithtone-measure-delays OUT.cpp\n");
        return 2;
    }

    std::ostringstream text;
    text << "// Written by wraithtone-measure-delays when the product was built; do not edit.\n"
         << "#include \"engine/DelayTableData.h\"\n\n"
         << "namespace wrtx::delay_table_data\n{\n"
         << "const char* const key = \"" << wrtx::DelayTable::currentKey() << "\";\n"
         << "const int count = " << std::size (wrtx::DelayTable::builtInRates) << ";\n"
         << "const DelayTable::Entry entries[] {\n"
         << std::setprecision (9) << std::showpoint;

    for (const auto rate : wrtx::DelayTable::builtInRates)
    {
        const auto shifts = wrtx::ShiftDelays::measure (rate);
        wrtx::RbVoice voice;  // its delay was measured (and cached) by the probes above
        voice.prepare (wrtx::HostRateVoice::voiceRateFor (rate), 1, false);

        text << "    { " << rate << ", " << voice.delay() << ", {";
        for (size_t i = 0; i < shifts.size(); ++i)
            text << (i == 0 ? " " : ", ") << shifts[i] << "f";
        text << " } },\n";
    }
    text << "};\n} // namespace wrtx::delay_table_data\n";

    std::ofstream out (argv[1], std::ios::binary);
    out << text.str();
    out.close();
    if (! out)
    {
        std::fprintf (stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
