// A test main that makes a failed JUCE assertion fail the run. JUCE only logs assertions, so
// without this they would scroll past unseen.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdio>

namespace
{
    class AssertionWatcher final : public juce::Logger
    {
    public:
        std::atomic<int> outsideTests { 0 };

    protected:
        void logMessage (const juce::String& message) override
        {
            std::fprintf (stderr, "%s\n", message.toRawUTF8());

            if (! message.contains ("JUCE Assertion failure"))
                return;

            if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
                ADD_FAILURE() << message;
            else
                ++outsideTests;
        }
    };
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    AssertionWatcher watcher;
    juce::Logger::setCurrentLogger (&watcher);

    auto result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juceRunning;
        result = RUN_ALL_TESTS();
    }

    juce::Logger::setCurrentLogger (nullptr);

    if (watcher.outsideTests > 0)
    {
        std::fprintf (stderr, "%d JUCE assertion(s) failed outside the tests\n", watcher.outsideTests.load());
        return 1;
    }

    return result;
}
