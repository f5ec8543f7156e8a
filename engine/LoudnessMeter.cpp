#include "engine/LoudnessMeter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wrtx
{

LoudnessMeter::Weighting LoudnessMeter::kWeightingFor (double rate) noexcept
{
    // The two stages of the ITU-R BS.1770 weighting as libebur128 derives them for any rate
    // (a bilinear design from the filters' analogue poles, zeros and gains), multiplied out in the
    // same order, so that the weighted samples come out as that library's do.
    constexpr double pi = 3.14159265358979323846;

    auto f0 = 1681.974450955533;
    const auto g = 3.999843853973347;
    auto q = 0.7071752369554196;

    auto k = std::tan (pi * f0 / rate);
    const auto vh = std::pow (10.0, g / 20.0);
    const auto vb = std::pow (vh, 0.4996667741545416);

    double pb[3] {}, pa[3] { 1.0, 0.0, 0.0 };
    const double rb[3] { 1.0, -2.0, 1.0 };
    double ra[3] { 1.0, 0.0, 0.0 };

    const auto a0 = 1.0 + k / q + k * k;
    pb[0] = (vh + vb * k / q + k * k) / a0;
    pb[1] = 2.0 * (k * k - vh) / a0;
    pb[2] = (vh - vb * k / q + k * k) / a0;
    pa[1] = 2.0 * (k * k - 1.0) / a0;
    pa[2] = (1.0 - k / q + k * k) / a0;

    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan (pi * f0 / rate);
    ra[1] = 2.0 * (k * k - 1.0) / (1.0 + k / q + k * k);
    ra[2] = (1.0 - k / q + k * k) / (1.0 + k / q + k * k);

    Weighting w;
    w.b = { pb[0] * rb[0], pb[0] * rb[1] + pb[1] * rb[0], pb[0] * rb[2] + pb[1] * rb[1] + pb[2] * rb[0],
            pb[1] * rb[2] + pb[2] * rb[1], pb[2] * rb[2] };
    w.a = { pa[0] * ra[0], pa[0] * ra[1] + pa[1] * ra[0], pa[0] * ra[2] + pa[1] * ra[1] + pa[2] * ra[0],
            pa[1] * ra[2] + pa[2] * ra[1], pa[2] * ra[2] };
    return w;
}

void LoudnessMeter::recreate (unsigned long rate)
{
    sampleRate = rate;
    weighting = kWeightingFor (static_cast<double> (rate));
    state = {};

    // A whole number of segments that holds the longest window.
    const auto longest = static_cast<std::size_t> (rate * longestWindowMs / 1000);
    const auto segments = std::max<std::size_t> (1, (longest + segment - 1) / segment);
    squares.assign (segments * segment, 0.0);
    segmentSums.assign (segments, 0.0);
    write = 0;
}

void LoudnessMeter::add (const float* samples, int count) noexcept
{
    if (squares.empty() || count <= 0)
        return;

    // Locals, so that the stores into the ring cannot be taken for changes of the filter.
    const auto [b0, b1, b2, b3, b4] = weighting.b;
    const auto a1 = weighting.a[1], a2 = weighting.a[2], a3 = weighting.a[3], a4 = weighting.a[4];
    auto v1 = state[1], v2 = state[2], v3 = state[3], v4 = state[4];
    auto* const ring = squares.data();
    auto* const sums = segmentSums.data();
    const auto length = squares.size();
    auto at = write;

    for (int i = 0; i < count; ++i)
    {
        const auto v0 = static_cast<double> (samples[i]) - a1 * v1 - a2 * v2 - a3 * v3 - a4 * v4;
        const auto y = b0 * v0 + b1 * v1 + b2 * v2 + b3 * v3 + b4 * v4;
        v4 = v3;
        v3 = v2;
        v2 = v1;
        v1 = v0;

        const auto square = y * y;
        ring[at] = square;
        auto& sum = sums[at / segment];
        sum = at % segment == 0 ? square : sum + square;
        if (++at == length)
            at = 0;
    }
    write = at;

    // Subnormal states would only slow the filter down on the way to silence.
    for (auto* s : { &v1, &v2, &v3, &v4 })
        if (std::abs (*s) < std::numeric_limits<double>::min())
            *s = 0.0;
    state = { 0.0, v1, v2, v3, v4 };
}

double LoudnessMeter::sumOfLast (std::size_t frames) const noexcept
{
    const auto length = squares.size();
    auto end = write;
    auto remaining = frames;
    auto sum = 0.0;

    auto addSamples = [&] (std::size_t count)
    {
        for (auto i = end - count; i < end; ++i)
            sum += squares[i];
        end -= count;
        remaining -= count;
    };

    // The segment being written holds its sum from its start to the write position.
    if (const auto written = end % segment; written > 0)
    {
        if (remaining < written)
            addSamples (remaining);
        else
        {
            sum += segmentSums[end / segment];
            end -= written;
            remaining -= written;
        }
    }

    while (remaining > 0)
    {
        if (end == 0)
            end = length;
        if (remaining < segment)
            addSamples (remaining);
        else
        {
            sum += segmentSums[end / segment - 1];
            end -= segment;
            remaining -= segment;
        }
    }
    return sum;
}

double LoudnessMeter::powerOver (unsigned long milliseconds) const noexcept
{
    const auto frames = static_cast<std::size_t> (sampleRate * milliseconds / 1000);
    if (milliseconds > longestWindowMs || frames == 0 || frames > squares.size())
        return 0.0;

    const auto power = sumOfLast (frames) / static_cast<double> (frames);
    return std::isfinite (power) && power > 0.0 ? power : 0.0;
}

} // namespace wrtx
