#include "tests/support/FailingAllocations.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local int failing = 0;

    void* allocate (std::size_t size)
    {
        if (failing > 0)
            throw std::bad_alloc();
        if (auto* memory = std::malloc (size == 0 ? 1 : size))
            return memory;
        throw std::bad_alloc();
    }
} // namespace

namespace wrtx::testing
{
FailingAllocations::FailingAllocations() { ++failing; }
FailingAllocations::~FailingAllocations() { --failing; }
} // namespace wrtx::testing

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
