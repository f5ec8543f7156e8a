#include "dsp/WindowedSincKernel.h"

#include <algorithm>
#include <cmath>

namespace orveldsp
{

void WindowedSincKernel::coefficientsAt (float offset, float* coefficients) noexcept
{
    std::fill (coefficients, coefficients + taps, 0.0f);

    // The same walk as the framework's: 201 steps from the oldest sample, the table index found
    // again where the sinc's argument turns positive; the last step lands on the oldest sample
    // again, where it only ever adds nothing.
    constexpr auto crossings = static_cast<float> (delay);
    float firstFrac = 0.0f;
    float lastPosition = -1.0f;
    int index = 0, sign = -1;

    for (int i = -delay; i <= delay; ++i)
    {
        const auto position = (1.0f - offset) + static_cast<float> (i);

        if (i == -delay || (position >= 0 && lastPosition < 0))
        {
            const auto indexFloat = (position >= 0.0f ? position : -position) * 100.0f;
            const auto floored = std::floor (indexFloat);
            index = static_cast<int> (floored);
            firstFrac = indexFloat - floored;
            sign = position < 0 ? -1 : 1;
        }

        auto& tap = coefficients[(i + delay) % taps];
        if (position == 0.0f)
            tap += 1.0f;
        else if (position < crossings && position > -crossings)
            tap += table[index] + firstFrac * (table[index + 1] - table[index]);

        lastPosition = position;
        index += 100 * sign;
    }
}

} // namespace orveldsp
