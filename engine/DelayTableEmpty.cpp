/*
 * An empty table whose zero count makes every DelayTable lookup return nullptr.
 */
#include "engine/DelayTableData.h"

namespace wrtx::delay_table_data
{
const char* const key = "";
const int count = 0;
const DelayTable::Entry entries[1] {};
} // namespace wrtx::delay_table_data
