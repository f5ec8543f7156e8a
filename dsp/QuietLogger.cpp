/*
 * Records the delivered count from the library's short-output message; every other message is
 * ignored.
 */
#include "dsp/QuietLogger.h"

#include <cstring>

namespace wrtx
{

void QuietLogger::log (const char* message, double, double delivered)
{
    if (message != nullptr && std::strstr (message, "insufficient data at output") != nullptr)
        got = static_cast<int> (delivered);
}

} // namespace wrtx
