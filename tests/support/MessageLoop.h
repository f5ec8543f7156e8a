#pragma once

#include <juce_events/juce_events.h>

#include <chrono>

namespace juce
{
// The framework's own one-message step of its dispatch loop. Built without modal loops it offers
// no public way to run the loop for a while and return, which tests of timers need.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace wrtx::testing
{

/** Runs the message loop on this (the message) thread until the condition holds or the bound has
    passed; returns the condition. */
template <typename Condition>
bool runMessagesUntil (Condition&& condition, std::chrono::milliseconds bound = std::chrono::seconds (5))
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

} // namespace wrtx::testing
