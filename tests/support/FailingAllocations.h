#pragma once

namespace wrtx::testing
{

/** While one exists, every operator new on the thread that made it throws std::bad_alloc, as it
    would when memory runs out. Other threads allocate as usual. Link FailingAllocations.cpp, which
    replaces the global operator new, into the test program. */
struct FailingAllocations
{
    /** False in a program built under the thread sanitizer, whose runtime owns operator new:
        nothing fails there, and the tests that need a failure skip themselves. */
    static const bool available;

    FailingAllocations();
    ~FailingAllocations();
    FailingAllocations (const FailingAllocations&) = delete;
    FailingAllocations& operator= (const FailingAllocations&) = delete;
};

} // namespace wrtx::testing
