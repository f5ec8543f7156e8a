#pragma once

#include <cstdint>
#include <random>

namespace orvelworks::airwindows::detail
{

/** The random numbers a hosted effect draws: MT19937 seeded from a 64-bit seed, 15 bits a draw.
    Each effect owns its generator and hands it to whatever draws; there is no current generator
    per thread, since a thread-local's first use on an audio thread of a host that loaded us with
    dlopen may allocate. */
class Random
{
public:
    explicit Random (uint64_t seed) noexcept;

    /** 0 ... 32767. */
    int next() noexcept;

private:
    std::mt19937 generator;
};

} // namespace orvelworks::airwindows::detail
