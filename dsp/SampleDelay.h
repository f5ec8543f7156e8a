#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace wrtx
{

/** A delay of whole samples for up to two channels, each sample pushed and the delayed one taken
    in one call. What the framework's delay line without interpolation does on the same calls (the
    sample pushed `delay` calls before, the one just pushed at a delay of 0), without its per-sample
    index arithmetic and calls: the engine runs four of these on every sample. */
class SampleDelay
{
public:
    /** Allocates; clears. */
    void prepare (int channels, int maxDelay);

    /** Silence in every channel. */
    void reset() noexcept;

    /** Pushes x into a channel and returns that channel's sample from `delay` calls before (at
        most the prepared maximum). */
    float process (int channel, float x, int delay) noexcept
    {
        auto& line = lines[static_cast<std::size_t> (channel)];
        auto& at = writes[static_cast<std::size_t> (channel)];
        at = (at + 1) & mask;
        line[static_cast<std::size_t> (at)] = x;
        return line[static_cast<std::size_t> ((at - delay) & mask)];
    }

private:
    std::array<std::vector<float>, 2> lines;
    std::array<int, 2> writes {};
    int mask = 0;
};

} // namespace wrtx
