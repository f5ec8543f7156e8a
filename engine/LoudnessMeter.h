#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace wrtx
{

/** A one-channel momentary loudness meter, read as a power over a short window (up to 400 ms).

    It filters as libebur128 does (the same K-weighting, computed the same way in double) and reads
    the mean square of the weighted signal over the window, as that library's momentary mode does.
    The library sums every sample of the window on each reading; here the squares are also kept
    summed per 64-sample segment, so a reading of a 300 ms window adds a few hundred numbers, not
    fourteen thousand. Only the order of the additions differs. */
class LoudnessMeter
{
public:
    /** The K-weighting at a rate: the high shelf and the high-pass as one fourth-order filter,
        b[0..4] over a[0..4] with a[0] = 1. */
    struct Weighting
    {
        std::array<double, 5> b {}, a {};
    };

    static Weighting kWeightingFor (double sampleRate) noexcept;

    /** Clears the meter for a rate; allocates only when the rate needs a longer history. */
    void recreate (unsigned long sampleRate);

    void add (const float* samples, int count) noexcept;

    /** The mean square of the weighted signal over the last milliseconds (the power that
        10^((L + 0.691) / 10) gives for the momentary loudness L); 0 for silence, for an empty
        window and for a window longer than 400 ms. Time before the first sample counts as silence. */
    double powerOver (unsigned long milliseconds) const noexcept;

    static constexpr unsigned long longestWindowMs = 400;

private:
    static constexpr std::size_t segment = 64;

    Weighting weighting;
    std::array<double, 5> state {};  // state[1..4]: the filter's past values
    std::vector<double> squares;     // the weighted signal squared, a ring
    std::vector<double> segmentSums; // squares summed per segment, from its start to where it was last written
    unsigned long sampleRate = 0;
    std::size_t write = 0;

    double sumOfLast (std::size_t frames) const noexcept;
};

} // namespace wrtx
