#pragma once

namespace wrtx
{

/** What the engine asks of the swell: the look-ahead it may fill, in samples, and how far ahead of
    the voice it starts, in seconds (HAUNT's mapping). */
struct SwellShape
{
    int length = 48000;
    double seconds = 0.9;

    bool operator== (const SwellShape&) const = default;
};

} // namespace wrtx
