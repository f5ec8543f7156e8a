/*
 * Folds the 64-bit seed into 32 bits by an XOR of its halves, and keeps 15 bits of each draw.
 */
#include "dsp/airwindows/Random.h"

namespace orvelworks::airwindows::detail
{

Random::Random (uint64_t seed) noexcept : generator (static_cast<uint32_t> (seed ^ (seed >> 32))) {}

int Random::next() noexcept
{
    return static_cast<int> (generator() & 0x7FFFu);
}

} // namespace orvelworks::airwindows::detail
