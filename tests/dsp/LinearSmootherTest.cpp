/*
 * Tests for LinearSmoother, checked against exact float results. A smoother is built at a resting
 * value, given a target, and then stepped with getNextValue or skip. The tests cover equal steps
 * that end exactly on the target, targets close enough to count as unchanged, the tolerance rule
 * itself, ramp lengths of zero or less, and what a reset does to a ramp already running. Each test
 * builds a fresh smoother through the helpers, so no state is shared between tests.
 */
#include "dsp/LinearSmoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using wrtx::LinearSmoother;

namespace
{
    // Each call to getNextValue advances the smoother by one step, so this consumes `count` steps
    // as well as recording them.
    std::vector<float> nextValues (LinearSmoother& smoother, int count)
    {
        std::vector<float> values;
        for (int i = 0; i < count; ++i)
            values.push_back (smoother.getNextValue());
        return values;
    }

    // The ramp length is set before the value, and that value is both current and target, so the
    // smoother starts at rest with nothing to ramp.
    LinearSmoother smootherAt (float value, int rampLength)
    {
        LinearSmoother smoother;
        smoother.reset (rampLength);
        smoother.setCurrentAndTargetValue (value);
        return smoother;
    }
} // namespace

TEST (LinearSmoother, RampsInEqualStepsAndLandsExactlyOnTheTarget)
{
    auto smoother = smootherAt (0.0f, 4);
    smoother.setTargetValue (1.0f);
    // From 0 to 1 in 4 steps means steps of 0.25; once the target is reached, further calls keep
    // returning 1.0.
    EXPECT_EQ (nextValues (smoother, 6), (std::vector<float> { 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f }));

    // A step that is not exact in binary still ends on the target itself, not next to it.
    smoother = smootherAt (0.0f, 3);
    smoother.setTargetValue (0.1f);
    const auto values = nextValues (smoother, 3);
    EXPECT_EQ (values.back(), 0.1f);
    EXPECT_FALSE (smoother.isSmoothing());
}

TEST (LinearSmoother, ATargetWithinToleranceOfTheCurrentTargetLeavesTheRampAlone)
{
    auto smoother = smootherAt (0.0f, 4);
    smoother.setTargetValue (1.0f);
    smoother.getNextValue();

    // The first step has already moved the value to 0.25.
    smoother.setTargetValue (std::nextafter (1.0f, 2.0f));  // one ulp away: the same target
    EXPECT_EQ (nextValues (smoother, 3), (std::vector<float> { 0.5f, 0.75f, 1.0f }));

    smoother.setTargetValue (0.5f);  // a real change restarts from where the value is
    // Moving from 1.0 down to 0.5 in four steps gives steps of -0.125.
    EXPECT_EQ (nextValues (smoother, 4), (std::vector<float> { 0.875f, 0.75f, 0.625f, 0.5f }));
}

TEST (LinearSmoother, ToleranceIsTheSmallestNormalFloatOrOneEpsilonOfTheLargerMagnitude)
{
    constexpr auto tiny = std::numeric_limits<float>::min();
    constexpr auto epsilon = std::numeric_limits<float>::epsilon();

    struct Case { float a, b; bool same; };
    const Case cases[] {
        { 0.0f, tiny, true },                  // difference of exactly the smallest normal
        { 0.0f, 2.0f * tiny, false },
        { 0.0f, tiny / 4.0f, true },           // a denormal counts as zero
        { 1024.0f, 1024.0f + 1024.0f * epsilon, true },
        { -1024.0f, -1024.0f - 1024.0f * epsilon, true },  // the magnitude, not the signed maximum
        { 1.0f, 1.0f + 2.0f * epsilon, false },
        { -24.0f, 24.0f, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (LinearSmoother::withinTolerance (c.a, c.b), c.same) << c.a << " vs " << c.b;
        // Both argument orders are checked, so the tolerance must not depend on which value comes
        // first.
        EXPECT_EQ (LinearSmoother::withinTolerance (c.b, c.a), c.same) << c.b << " vs " << c.a;
    }
}

TEST (LinearSmoother, WithoutARampLengthATargetIsTakenAtOnce)
{
    // Zero and negative lengths are both treated as no ramp at all.
    for (const auto length : { 0, -5 })
    {
        auto smoother = smootherAt (0.0f, length);
        smoother.setTargetValue (0.7f);
        EXPECT_EQ (smoother.getCurrentValue(), 0.7f);
        EXPECT_FALSE (smoother.isSmoothing());
    }
}

TEST (LinearSmoother, SkippingAdvancesLikeThatManySingleSteps)
{
    auto skipped = smootherAt (0.0f, 8);
    auto stepped = smootherAt (0.0f, 8);
    skipped.setTargetValue (1.0f);
    stepped.setTargetValue (1.0f);

    // Three steps of 1/8 give 0.375.
    EXPECT_EQ (skipped.skip (3), 0.375f);
    nextValues (stepped, 3);
    EXPECT_EQ (skipped.getCurrentValue(), stepped.getCurrentValue());
    EXPECT_EQ (skipped.getNextValue(), stepped.getNextValue());

    EXPECT_EQ (skipped.skip (100), 1.0f);  // past the end lands on the target
    EXPECT_FALSE (skipped.isSmoothing());
}

TEST (LinearSmoother, ResetToANewRampLengthLandsOnTheTarget)
{
    auto smoother = smootherAt (0.0f, 10);
    smoother.setTargetValue (1.0f);
    smoother.getNextValue();

    smoother.reset (2);
    // The ramp was still running when reset was called, and the value jumps straight to its
    // target, 1.0.
    EXPECT_EQ (smoother.getCurrentValue(), 1.0f);
    EXPECT_FALSE (smoother.isSmoothing());

    smoother.setTargetValue (0.0f);  // the new length is in force
    // With the new length of 2, the steps are -0.5.
    EXPECT_EQ (nextValues (smoother, 2), (std::vector<float> { 0.5f, 0.0f }));
}
