#include "dsp/airwindows/Random.h"

namespace orvelworks::airwindows::detail
{

namespace
{
    thread_local Random* current = nullptr;
} // namespace

Random::Random (uint64_t seed) noexcept : generator (static_cast<uint32_t> (seed ^ (seed >> 32))) {}

int Random::next() noexcept
{
    return static_cast<int> (generator() & 0x7FFFu);
}

RandomScope::RandomScope (Random& random) noexcept : saved (current)
{
    current = &random;
}

RandomScope::~RandomScope()
{
    current = saved;
}

int rand() noexcept
{
    if (current != nullptr)
        return current->next();

    thread_local Random fallback (0);
    return fallback.next();
}

} // namespace orvelworks::airwindows::detail
