// A test main that makes a failed JUCE assertion fail the run. JUCE only logs assertions, so
// without this they would scroll past unseen.

#include "tests/support/ToleratedAssertions.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdio>
#include <deque>

namespace
{
    // One entry for each tolerated framework assertion. `seen` is atomic because an assertion may
    // be logged from any thread.
    struct Tolerated
    {
        const char* location;
        const char* reason;
        std::atomic<int> seen { 0 };
    };

    // A function-local static, so `tolerateAssertion` works from other files' static initialisers
    // whatever order they run in. A deque, because it can grow with `emplace_back` even though its
    // atomic elements cannot be moved.
    std::deque<Tolerated>& tolerated()
    {
        static std::deque<Tolerated> list;
        return list;
    }

    class AssertionWatcher final : public juce::Logger
    {
    public:
        std::atomic<int> outsideTests { 0 };

    protected:
        void logMessage (const juce::String& message) override
        {
            std::fprintf (stderr, "%s\n", message.toRawUTF8());

            // Everything is printed, but only assertion failures go further.
            if (! message.contains ("JUCE Assertion failure"))
                return;

            // A message that contains a tolerated location is counted, not reported.
            for (auto& known : tolerated())
                if (message.contains (known.location))
                {
                    ++known.seen;
                    return;
                }

            // Inside a test, an assertion fails that test. Outside any test it is counted, and
            // main fails the run for it.
            if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
                ADD_FAILURE() << message;
            else
                ++outsideTests;
        }
    };
} // namespace

bool wrtx::testing::tolerateAssertion (const char* location, const char* reason)
{
    // `emplace_back` default-constructs the entry, since Tolerated with its atomic member cannot
    // be built from values; the fields are filled in after.
    tolerated().emplace_back().location = location;
    tolerated().back().reason = reason;
    return true;
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    AssertionWatcher watcher;
    juce::Logger::setCurrentLogger (&watcher);

    auto result = 0;
    {
        // The initialiser ends before the logger is removed, so assertions raised while the
        // framework shuts down still reach the watcher and count as outside the tests.
        const juce::ScopedJuceInitialiser_GUI juceRunning;
        result = RUN_ALL_TESTS();
    }

    juce::Logger::setCurrentLogger (nullptr);

    for (const auto& known : tolerated())
        if (known.seen > 0)
            std::fprintf (stderr, "Tolerated %d time(s): the framework's assertion at %s (%s)\n", known.seen.load(), known.location, known.reason);

    // Assertions outside the tests fail the run even when every test passed.
    if (watcher.outsideTests > 0)
    {
        std::fprintf (stderr, "%d JUCE assertion(s) failed outside the tests\n", watcher.outsideTests.load());
        return 1;
    }

    return result;
}
