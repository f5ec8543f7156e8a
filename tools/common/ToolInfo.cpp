/*
 * Answers -h, --help and --version by printing to stdout and returning 0, returns 2 for an unknown
 * dash option when the tool takes none, and otherwise returns -1 so the tool carries on.
 */
#include "tools/common/ToolInfo.h"

#include "product/Product.h"

#include <cstdio>
#include <cstring>

int ToolInfo::answer (int argc, const char* const* argv) const
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--help") == 0 || std::strcmp (argv[i], "-h") == 0)
        {
            std::printf ("%s\n\n%s\n", usage, about);
            return 0;
        }
        if (std::strcmp (argv[i], "--version") == 0)
        {
            std::printf ("%s (%s) %s\n", name, WRTXProduct::name, WRTXProduct::version);
            return 0;
        }
    }

    if (! takesOptions)
    {
        for (int i = 1; i < argc; ++i)
        {
            // A lone "-" is not an option and passes.
            if (argv[i][0] == '-' && argv[i][1] != 0)
            {
                std::fprintf (stderr, "Unknown option %s.\n%s\n", argv[i], usage);
                return 2;
            }
        }
    }
    return -1;
}
