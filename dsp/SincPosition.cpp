#include "dsp/SincPosition.h"

#include <cmath>

namespace orveldsp
{

namespace
{
    // Rates in whole hertz make the speed a ratio whose multiples miss whole numbers by at least
    // 1 / rate; this tolerance tells them apart from rounding for rates up to megahertz.
    constexpr double cycleTolerance = 1.0e-7;
} // namespace

int SincPosition::cycleLength (double speed) noexcept
{
    for (int q = 1; q <= mostPhases; ++q)
    {
        const auto multiple = speed * q;
        if (std::abs (multiple - std::round (multiple)) < cycleTolerance)
            return q;
    }
    return 0;
}

void SincPosition::prepare (double newSpeed, double newStart) noexcept
{
    speed = newSpeed;
    start = newStart;
    phases = cycleLength (speed);
    stepsPerOutput = std::llround (speed * phases);
    reset();
}

void SincPosition::reset() noexcept
{
    steps = 0;
    position = start;
}

void SincPosition::tookSample() noexcept
{
    if (phases > 0)
        steps -= phases;
    else
        position -= 1.0;
}

void SincPosition::advance() noexcept
{
    if (phases > 0)
        steps += stepsPerOutput;
    else
        position += speed;
}

int SincPosition::phase() const noexcept
{
    if (phases == 0)
        return 0;
    auto row = static_cast<int> (steps % phases);
    return row < 0 ? row + phases : row;
}

} // namespace orveldsp
