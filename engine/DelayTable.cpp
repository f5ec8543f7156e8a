/*
 * Looks up the build's measured pitch-voice delays for a rate, and accepts an entry only when the
 * table's key matches the running library and voice options.
 */
#include "engine/DelayTable.h"

#include "engine/DelayTableData.h"

#include "dsp/RbVoice.h"

#include <rubberband/RubberBandStretcher.h>

#include <cmath>
#include <cstring>
#include <string>

namespace wrtx
{

const char* DelayTable::currentKey() noexcept
{
    static const std::string key = std::string (RUBBERBAND_VERSION) + "/" + std::to_string (RbVoice::optionsFor (false));
    return key.c_str();
}

const DelayTable::Entry* DelayTable::find (double rate) noexcept
{
    // An empty table, or one measured under another key, gives nullptr before any rate is
    // compared.
    if (delay_table_data::count == 0 || std::strcmp (delay_table_data::key, currentKey()) != 0)
        return nullptr;

    // A fractional rate such as 44100.5 rounds to 44101 but fails this equality check, so only
    // exact whole-hertz rates can match.
    const auto wholeHertz = std::lround (rate);
    if (static_cast<double> (wholeHertz) != rate)
        return nullptr;

    for (int i = 0; i < delay_table_data::count; ++i)
        if (delay_table_data::entries[i].rate == wholeHertz)
            return &delay_table_data::entries[i];
    return nullptr;
}

} // namespace wrtx
