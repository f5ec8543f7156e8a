#include "dsp/PolyphaseSinc.h"
#include "dsp/VectorFir.h"
#include "dsp/WindowedSincKernel.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using orveldsp::PolyphaseSinc;
using orveldsp::WindowedSincKernel;

namespace
{
    std::vector<float> noise (size_t length, int seed)
    {
        juce::Random random (seed);
        std::vector<float> samples (length);
        for (auto& sample : samples)
            sample = random.nextFloat() - 0.5f;
        return samples;
    }

    // The difference's energy relative to the reference's, in dB.
    double differenceDb (const std::vector<float>& reference, const std::vector<float>& other)
    {
        double signal = 0.0, error = 0.0;
        for (size_t i = 0; i < reference.size(); ++i)
        {
            const auto r = static_cast<double> (reference[i]);
            signal += r * r;
            const auto d = r - static_cast<double> (other[i]);
            error += d * d;
        }
        return error == 0.0 ? -400.0 : 10.0 * std::log10 (error / signal);
    }

    // What the framework's interpolator gives at an offset when the history holds a single 1 at
    // `tap` (0 = oldest): the tap's coefficient, as its own sum computes it.
    float frameworkTap (float offset, int tap)
    {
        std::vector<float> input (WindowedSincKernel::taps + 1, 0.0f);
        input[static_cast<size_t> (tap)] = 1.0f;
        juce::WindowedSincInterpolator interpolator;
        std::vector<float> out (WindowedSincKernel::taps);
        interpolator.process (1.0, input.data(), out.data(), WindowedSincKernel::taps - 1);
        interpolator.process (static_cast<double> (offset), input.data() + WindowedSincKernel::taps - 1, out.data(), 1);
        float value = 0.0f;
        interpolator.process (1.0, input.data(), &value, 1);
        return value;
    }
} // namespace

TEST (WindowedSincKernel, GivesExactlyTheFrameworksTapsAtEveryOffset)
{
    juce::Random random (5);
    std::vector<float> offsets { 0.0f, 0.25f, 0.5f, 1.0f / 3.0f, 147.0f / 320.0f, 0.999f, 1.0e-6f };
    for (int i = 0; i < 6; ++i)
        offsets.push_back (random.nextFloat());

    std::array<float, WindowedSincKernel::taps> taps {};
    for (const auto offset : offsets)
    {
        WindowedSincKernel::coefficientsAt (offset, taps.data());
        for (int t = 0; t < WindowedSincKernel::taps; ++t)
            ASSERT_EQ (taps[static_cast<size_t> (t)], frameworkTap (offset, t)) << "offset " << offset << " tap " << t;
    }
}

TEST (PolyphaseSinc, MatchesTheFrameworksInterpolatorsWithinMinus120dB)
{
    struct Case
    {
        double speed, start;
        int phases;
    };
    // Up and down between the host rates and 48 or 96 kHz, a start inside a sample (the runner's
    // down-converters), and a rate whose cycle is too long for a table.
    const Case cases[] {
        { 44100.0 / 48000.0, 1.0, 160 }, { 48000.0 / 44100.0, 0.3710932, 147 },
        { 48000.0 / 96000.0, 1.0, 2 },   { 96000.0 / 48000.0, 0.125, 1 },
        { 44100.0 / 96000.0, 1.0, 320 }, { 96000.0 / 44100.0, 0.8765, 147 },
        { 88200.0 / 96000.0, 1.0, 160 }, { 47999.0 / 96000.0, 1.0, 0 },
    };

    const auto left = noise (60000, 1), right = noise (60000, 2);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.speed);
        PolyphaseSinc fast;
        fast.prepare (c.speed, c.start);
        EXPECT_EQ (fast.phaseCount(), c.phases);

        juce::WindowedSincInterpolator referenceL, referenceR;
        int referenceRead = 0;
        const std::vector<float> zero (1, 0.0f);
        float discard = 0.0f;
        if (c.start < 1.0)
        {
            referenceL.process (c.start, zero.data(), &discard, 1);
            referenceR.process (c.start, zero.data(), &discard, 1);
        }

        const auto outputs = static_cast<size_t> (20000.0 / c.speed);
        std::vector<float> expectedL (outputs), expectedR (outputs), gotL (outputs), gotR (outputs);
        int fastRead = 0;
        for (size_t i = 0; i < outputs; ++i)
        {
            // One sample at a time, as the runner asks. The framework sums its position, which
            // lands a hair under a whole number where the cycle closes and takes that sample one
            // output later; never more than one apart.
            const auto before = referenceRead;
            referenceRead += referenceL.process (c.speed, left.data() + referenceRead, &expectedL[i], 1);
            referenceR.process (c.speed, right.data() + before, &expectedR[i], 1);
            fastRead += fast.process (left.data() + fastRead, right.data() + fastRead, &gotL[i], &gotR[i], 1);
            ASSERT_LE (std::abs (fastRead - referenceRead), 1) << "output " << i;
        }

        EXPECT_LT (differenceDb (expectedL, gotL), -120.0);
        EXPECT_LT (differenceDb (expectedR, gotR), -120.0);

        // A reset starts the same stream again.
        fast.reset();
        float again = 0.0f, spare = 0.0f;
        fast.process (left.data(), right.data(), &again, &spare, 1);
        EXPECT_FLOAT_EQ (again, gotL[0]);
    }
}

TEST (VectorFir, MatchesTheFrameworksFirWithinMinus120dB)
{
    for (const auto width : { 0.083, 0.2 })
    {
        auto design = juce::dsp::FilterDesign<float>::designFIRLowpassKaiserMethod (24000.0f, 96000.0, static_cast<float> (width), -90.0f);
        const auto count = static_cast<int> (design->getFilterOrder()) + 1;
        juce::dsp::FIR::Filter<float> reference (design);
        orveldsp::VectorFir fast;
        fast.prepare (design->getRawCoefficients(), count);

        const auto input = noise (20000, 3);
        std::vector<float> expected, got;
        for (const auto x : input)
        {
            expected.push_back (reference.processSample (x));
            got.push_back (fast.processSample (x));
        }
        EXPECT_LT (differenceDb (expected, got), -120.0) << count << " taps";
    }

    orveldsp::VectorFir none;
    none.prepare (nullptr, 0);
    EXPECT_FALSE (none.exists());
    EXPECT_EQ (none.processSample (0.5f), 0.5f);
}
