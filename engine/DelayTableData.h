#pragma once

#include "engine/DelayTable.h"

// The data behind DelayTable: written by the build's delay measurement (tools/delays), or empty
// where the build measures nothing (sanitizer builds, and the measuring tool itself).
namespace wrtx::delay_table_data
{
extern const char* const key;
extern const int count;
extern const DelayTable::Entry entries[];
} // namespace wrtx::delay_table_data
