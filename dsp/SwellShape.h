#pragma once

namespace wrtx
{

/** What the engine asks of the swell: the look-ahead it may fill, in samples, and HAUNT in percent. */
struct SwellShape
{
    int length = 48000;
    int amount = 45;

    bool operator== (const SwellShape&) const = default;
};

} // namespace wrtx
