#pragma once

#include <vector>

namespace wrtx
{

/** How much later the pitch voice's output comes when it shifts by a whole number of semitones,
    from -8 to +7, than when it does not shift: the swell's look-ahead is shortened by it so that
    the swell still meets the shifted voice. Measured by running the voice over a sung-vowel probe;
    each rate is measured once per process and cached.

    `measuredFor` runs off the audio thread (seconds on a cache miss); `at` is for the audio thread. */
class ShiftDelays
{
public:
    static constexpr int lowestSemitone = -8;
    static constexpr int highestSemitone = 7;

    ShiftDelays() = default;

    /** The table for a rate, from the process's cache, the build's table or measured now. Also
        gives the pitch voice's delay cache the build's measurement for the rate. */
    static ShiftDelays measuredFor (double sampleRate);

    /** Runs the probes now: the sixteen delays, -8 semitones first. Seconds; off the audio thread. */
    static std::vector<float> measure (double sampleRate);

    /** How many rates this process has measured. */
    static int measurementsRun();

    /** The extra delay in samples for a shift, interpolated between whole semitones and held
        beyond the ends; 0 for an empty table. */
    float at (double semitones) const noexcept;

    /** The sixteen delays, -8 semitones first. */
    const std::vector<float>& table() const noexcept { return delays; }

private:
    explicit ShiftDelays (std::vector<float> measured) : delays (std::move (measured)) {}

    std::vector<float> delays;
};

} // namespace wrtx
