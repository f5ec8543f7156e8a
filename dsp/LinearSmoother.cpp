/*
 * Ramps a value linearly. setTargetValue splits the distance from the current value into steps
 * equal steps and starts a countdown. getNextValue and skip spend that countdown, and reset or
 * setCurrentAndTargetValue end any ramp at once.
 */
#include "dsp/LinearSmoother.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wrtx
{

bool LinearSmoother::withinTolerance (float a, float b) noexcept
{
    const auto difference = std::abs (a - b);
    const auto larger = std::max (std::abs (a), std::abs (b));
    // The absolute test covers values near zero, where the relative test alone would demand exact
    // equality.
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * larger;
}

void LinearSmoother::reset (int rampLengthInSamples) noexcept
{
    steps = rampLengthInSamples;
    setCurrentAndTargetValue (target);
}

void LinearSmoother::setCurrentAndTargetValue (float newValue) noexcept
{
    current = target = newValue;
    countdown = 0;
}

void LinearSmoother::setTargetValue (float newTarget) noexcept
{
    if (withinTolerance (newTarget, target))
        return;

    if (steps <= 0)
    {
        setCurrentAndTargetValue (newTarget);
        return;
    }

    target = newTarget;
    countdown = steps;
    step = (target - current) / static_cast<float> (steps);
}

float LinearSmoother::getNextValue() noexcept
{
    if (countdown <= 0)
        return target;

    --countdown;
    // The last step lands exactly on target, so rounding in the steps never leaves the value
    // short: 0 to 1 over 4 steps gives 0.25, 0.5, 0.75, then exactly 1.
    current = countdown > 0 ? current + step : target;
    return current;
}

float LinearSmoother::skip (int numSamples) noexcept
{
    if (numSamples <= 0)
        return current;

    if (numSamples >= countdown)
    {
        setCurrentAndTargetValue (target);
        return target;
    }

    current += step * static_cast<float> (numSamples);
    countdown -= numSamples;
    return current;
}

} // namespace wrtx
