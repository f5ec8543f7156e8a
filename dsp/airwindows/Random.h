#pragma once

#include <cstdint>
#include <random>

namespace orvelworks::airwindows::detail
{

/** The random numbers a hosted effect draws: MT19937 seeded from a 64-bit seed, 15 bits a draw. */
class Random
{
public:
    explicit Random (uint64_t seed) noexcept;

    /** 0 ... 32767. */
    int next() noexcept;

private:
    std::mt19937 generator;
};

/** Installs a generator as the calling thread's current one for its lifetime. */
class RandomScope
{
public:
    explicit RandomScope (Random& random) noexcept;
    ~RandomScope();

    RandomScope (const RandomScope&) = delete;
    RandomScope& operator= (const RandomScope&) = delete;

private:
    Random* saved;
};

/** What the ports call where the classic code drew from the C library: the current generator of
    this thread, or a per-thread fallback seeded with 0 when none is installed. */
int rand() noexcept;

} // namespace orvelworks::airwindows::detail
