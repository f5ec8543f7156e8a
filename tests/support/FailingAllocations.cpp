/*
 * Replaces the global operator new and delete so that a test can make allocations fail on its own
 * thread. Each FailingAllocations raises a thread_local counter and its destructor lowers it;
 * while the counter is above zero, `allocate` throws std::bad_alloc. Under the thread sanitizer
 * the replacement is compiled out and `available` is false.
 */
#include "tests/support/FailingAllocations.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_THREAD__)
    #define WRTX_REPLACES_OPERATOR_NEW 0
#elif defined(__has_feature)
    #if __has_feature(thread_sanitizer)
        #define WRTX_REPLACES_OPERATOR_NEW 0
    #endif
#endif
#ifndef WRTX_REPLACES_OPERATOR_NEW
    #define WRTX_REPLACES_OPERATOR_NEW 1
#endif

namespace
{
    // A count rather than a flag, so nested FailingAllocations objects work: failing stops only
    // when the last one is gone.
    thread_local int failing = 0;

    [[maybe_unused]] void* allocate (std::size_t size)
    {
        if (failing > 0)
            throw std::bad_alloc();
        // Asks malloc for at least one byte, so that `new` of size zero still returns a distinct
        // pointer and throws only when memory really runs out.
        if (auto* memory = std::malloc (size == 0 ? 1 : size))
            return memory;
        throw std::bad_alloc();
    }
} // namespace


namespace wrtx::testing
{
const bool FailingAllocations::available = WRTX_REPLACES_OPERATOR_NEW;
FailingAllocations::FailingAllocations() { ++failing; }
FailingAllocations::~FailingAllocations() { --failing; }
} // namespace wrtx::testing

#if WRTX_REPLACES_OPERATOR_NEW
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
#endif
