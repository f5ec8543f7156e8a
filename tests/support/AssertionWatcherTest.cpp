#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// The framework only logs its assertions; the test main turns them into failures.
TEST (AssertionWatcher, AnAssertionInsideTheFrameworkFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE ({ const juce::File relative ("not/an/absolute/path"); }, "JUCE Assertion failure");
}
