#pragma once

#include "dsp/SincPosition.h"
#include "dsp/WindowedSincKernel.h"

#include <array>
#include <vector>

namespace orveldsp
{

/** A stereo pair of the framework's windowed-sinc interpolators moving in step, made cheap for a
    fixed speed: the same kernel and reading positions (counted exactly, where the framework's sum
    of speeds drifts by a rounding error and may take a sample one output later where the cycle
    closes), but the taps for each of the speed's phases are computed once (when the speed is a
    ratio of whole numbers with a short cycle, see SincPosition) and each output is a vectorised
    inner product. Other speeds compute the taps for every output sample. */
class PolyphaseSinc
{
public:
    static constexpr int taps = WindowedSincKernel::taps;

    /** Sets the speed (input samples per output sample) and the reading position after a reset,
        as the framework's interpolator holds it: 1.0 after its own reset (the first output takes
        a sample first). Builds the phase table. Allocates. */
    void prepare (double speed, double startPosition);

    /** Empty history, reading position back at the start. */
    void reset() noexcept;

    /** count output samples per channel, reading from the two inputs; returns the number of input
        samples consumed (the same for both). With inR and outR null it runs the left channel only. */
    int process (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept;

    /** How many phases the table holds; 0 when the taps are computed per sample. */
    int phaseCount() const noexcept { return position.phaseCount(); }

private:
    void push (float left, float right) noexcept;

    SincPosition position;
    std::vector<float> table;  // a row of taps per phase

    std::array<float, 2 * taps> historyL {}, historyR {};  // each sample twice: a window never wraps
    int oldest = 0;
    std::array<float, taps> scratch {};
};

} // namespace orveldsp
