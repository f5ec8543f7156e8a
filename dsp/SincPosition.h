#pragma once

namespace orveldsp
{

/** Where an interpolator running at a fixed speed reads next, as a sub-sample offset: input
    samples are taken while it is at 1 or beyond, and each output moves it on by the speed.

    When the speed is a ratio of whole numbers whose cycle has at most mostPhases steps (every pair
    of rates in whole hertz we meet), the position is start + steps / phases, counted exactly in
    whole steps: it never drifts off the cycle's phases, and `phase()` says which one it is at.
    Otherwise it is a sum of speeds, as the framework's interpolator keeps it. The runner's latency
    search steps the same positions as the converters themselves. */
class SincPosition
{
public:
    static constexpr int mostPhases = 1280;

    /** The number of outputs after which the speed's phases repeat, or 0 when none is short enough. */
    static int cycleLength (double speed) noexcept;

    void prepare (double speed, double start) noexcept;

    /** Back at the start. */
    void reset() noexcept;

    bool needsSample() const noexcept { return phases > 0 ? start + static_cast<double> (steps) / phases >= 1.0 : position >= 1.0; }
    void tookSample() noexcept;
    void advance() noexcept;

    /** The offset in [0, 1) once no sample is needed. */
    double offset() const noexcept { return phases > 0 ? start + static_cast<double> (steps) / phases : position; }

    /** Which of the cycle's phases the position is at (offset = start + phase / phases, mod 1). */
    int phase() const noexcept;

    int phaseCount() const noexcept { return phases; }
    double startPosition() const noexcept { return start; }

private:
    double speed = 1.0, start = 1.0, position = 1.0;
    int phases = 0;
    long long stepsPerOutput = 0, steps = 0;
};

} // namespace orveldsp
