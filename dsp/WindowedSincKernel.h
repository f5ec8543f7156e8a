#pragma once

namespace orveldsp
{

/** The framework's windowed-sinc interpolation kernel (200 taps, 100 samples of delay), as taps
    rather than as a sum: the coefficient each of the 200 history samples gets at an offset, with
    the framework's own table and float arithmetic, so that a sum over them equals the framework's
    interpolator up to the order of summation. */
struct WindowedSincKernel
{
    static constexpr int taps = 200;
    static constexpr int delay = 100;
    static constexpr int tableSize = 10001;

    /** Writes the taps for a sub-sample offset in [0, 1], oldest history sample first. */
    static void coefficientsAt (float offset, float* coefficients) noexcept;

    /** The framework's table, copied from its source by the build. */
    static const float table[tableSize];
};

} // namespace orveldsp
