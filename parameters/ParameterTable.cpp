/*
 * Turns table rows into settings values. write picks, by the row's field type, how a plain value
 * lands in GhostSettings. The GhostSettings constructor runs every row's default through write, so
 * the defaults follow the table alone.
 */
#include "parameters/ParameterTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace wrtx::parameters
{

float heldToRange (const Parameter& parameter, float plain) noexcept
{
    // Infinities clamp to the nearer end; a NaN compares false both ways and comes back unchanged.
    return std::clamp (plain, parameter.minimum, parameter.maximum);
}

void write (const Parameter& parameter, float plain, GhostSettings& settings) noexcept
{
    struct Writer
    {
        const Parameter& parameter;
        float plain;
        GhostSettings& settings;

        void operator() (float GhostSettings::*field) const noexcept { settings.*field = plain; }

        void operator() (int GhostSettings::*field) const noexcept
        {
            // lrint rounds halves to even in the default rounding mode: 2.5 reads as 2.
            const auto index = std::clamp (std::lrint (plain), std::lrint (parameter.minimum), std::lrint (parameter.maximum));
            // Held to the row's rounded range: 2.6 on the type row becomes 3, and 7 also becomes
            // 3.
            settings.*field = static_cast<int> (index);
        }

        void operator() (bool GhostSettings::*field) const noexcept { settings.*field = plain > 0.5f; }
    };
    std::visit (Writer { parameter, plain, settings }, parameter.field);
}

std::string choiceName (int type)
{
    const auto upper = typeNames[static_cast<size_t> (std::clamp (type, 0, static_cast<int> (typeNames.size()) - 1))];
    std::string name (upper);
    // Lowers all but the first letter: 1 gives BANSHEE, then Banshee; 9 clamps to 3, Lingering.
    std::transform (name.begin() + 1, name.end(), name.begin() + 1, [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
    return name;
}

} // namespace wrtx::parameters

GhostSettings::GhostSettings() noexcept
{
    for (const auto& parameter : wrtx::parameters::table)
        wrtx::parameters::write (parameter, parameter.defaultValue, *this);
}
