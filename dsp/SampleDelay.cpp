/*
 * Sizes and clears the two ring buffers that process() indexes with a mask, so each buffer's
 * length must be a power of two.
 */
#include "dsp/SampleDelay.h"

#include <algorithm>

namespace wrtx
{

void SampleDelay::prepare (int channels, int maxDelay)
{
    // For maxDelay 5 there are 6 slots: size 8, mask 7.
    int size = 1;
    while (size < std::max (0, maxDelay) + 1)
        size *= 2;

    for (std::size_t ch = 0; ch < lines.size(); ++ch)
        lines[ch].assign (static_cast<int> (ch) < channels ? static_cast<std::size_t> (size) : 0, 0.0f);
    mask = size - 1;
    writes = {};
}

void SampleDelay::reset() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
    writes = {};
}

} // namespace wrtx
