#pragma once

namespace wrtx
{

/** A value that moves to its target along a straight ramp of a fixed number of samples.

    Setting a target that matches the current target within single-precision tolerance keeps the
    ramp in flight untouched; without that, a host that re-sends the same automation value every
    block would restart the ramp forever and the value would never arrive. */
class LinearSmoother
{
public:
    /** Sets the ramp length and lands on the target at once (nothing left in flight). */
    void reset (int rampLengthInSamples) noexcept;

    /** Jumps straight to a value: current and target both become it, nothing left to ramp. */
    void setCurrentAndTargetValue (float newValue) noexcept;

    /** Starts a ramp towards a new target (or jumps, with a ramp length of 0 or less). */
    void setTargetValue (float newTarget) noexcept;

    /** Advances one sample and returns the value there. */
    float getNextValue() noexcept;

    /** Advances n samples at once; returns the value reached. */
    float skip (int numSamples) noexcept;

    float getCurrentValue() const noexcept { return current; }
    float getTargetValue() const noexcept { return target; }
    bool isSmoothing() const noexcept { return countdown > 0; }
    int getRampLength() const noexcept { return steps; }

    /** True when two values are equal within single-precision tolerance: their difference is at
        most the smallest normal float, or at most 2^-23 times the larger magnitude. */
    static bool withinTolerance (float a, float b) noexcept;

private:
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int countdown = 0;
    int steps = 0;
};

} // namespace wrtx
