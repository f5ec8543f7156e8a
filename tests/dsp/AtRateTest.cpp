/*
 * Tests AtRate, which is prepared with a host rate, an internal rate and the delay of an inner
 * processor, and whose process call runs that inner callable on stereo or mono buffers. The tests
 * check that it stays idle when nothing needs converting and which anti-alias filters it designs.
 * They check that a click comes out at the reported latency at unity gain, and that the output
 * stays the same across block sizes, a mono run and a second prepare. The run helper feeds the
 * same signal to both channels, in place and block by block, through a fresh DelayingInner, and
 * expects the two channels to come out equal.
 */
#include "dsp/AtRate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

using orveldsp::AtRate;

namespace
{
    // An inner processor that delays both channels by a whole number of internal samples.
    struct DelayingInner
    {
        // Each deque starts with `samples` zeros, so the first `samples` outputs are silence; with
        // 0 each sample is pushed and popped at once and passes unchanged.
        explicit DelayingInner (int samples) : left (static_cast<size_t> (samples), 0.0f), right (static_cast<size_t> (samples), 0.0f) {}

        void operator() (float* l, float* r, int count)
        {
            for (int i = 0; i < count; ++i)
            {
                // Pushing before reading the front makes output i equal input i − N: with N = 3
                // the first three outputs are the preloaded zeros.
                left.push_back (l[i]);
                right.push_back (r[i]);
                l[i] = left.front();
                r[i] = right.front();
                left.pop_front();
                right.pop_front();
            }
        }

        std::deque<float> left, right;
    };

    // The inner delay line is built fresh on every call, but the runner keeps its own state unless
    // the caller resets or prepares it again.
    std::vector<float> run (AtRate& runner, const std::vector<float>& input, int blockSize, int innerDelay = 0)
    {
        DelayingInner inner (innerDelay);
        std::vector<float> left (input), right (input);
        for (size_t start = 0; start < input.size(); start += static_cast<size_t> (blockSize))
        {
            // The last block may be short: 20000 samples in blocks of 4096 gives four full blocks
            // and one of 3616.
            const auto count = static_cast<int> (std::min (static_cast<size_t> (blockSize), input.size() - start));
            // Input and output pointers are the same, so the runner is exercised in place.
            runner.process (left.data() + start, right.data() + start, left.data() + start, right.data() + start, count, inner);
        }
        // Both channels start identical, so any difference between them would come from the runner
        // treating its channels unequally.
        EXPECT_EQ (left, right);
        return left;
    }

    // The strict comparison keeps the earliest index when magnitudes tie.
    size_t loudest (const std::vector<float>& signal)
    {
        size_t best = 0;
        for (size_t i = 0; i < signal.size(); ++i)
            if (std::abs (signal[i]) > std::abs (signal[best]))
                best = i;
        return best;
    }
} // namespace

TEST (AtRate, AtTheInternalRateItStaysOutOfTheWay)
{
    // Equal rates, a zero host rate and a negative host rate are all expected to leave the runner
    // inactive, with the inner delay of 60 reported unchanged as the latency.
    const std::pair<double, double> cases[] { { 48000.0, 48000.0 }, { 0.0, 48000.0 }, { -1.0, 96000.0 } };
    for (const auto& [host, internal] : cases)
    {
        AtRate runner;
        runner.prepare (host, internal, 60);
        EXPECT_FALSE (runner.active) << host;
        EXPECT_EQ (runner.latency, 60) << host;
    }
}

TEST (AtRate, AntiAliasFiltersExistWhereOneSideWouldFold)
{
    struct Case { double host, internal; bool hostFilter, internalFilter; };
    // A host filter is expected only when the host rate is above the internal one, and an internal
    // filter only in the upward cases with a wide enough gap; 88200 to 96000 gets neither.
    const Case cases[] {
        { 44100.0, 48000.0, false, false },  // the internal stop edge 24255 Hz is not below 24 kHz
        { 48000.0, 96000.0, false, true },
        { 44100.0, 96000.0, false, true },
        { 192000.0, 48000.0, true, false },
        { 96000.0, 48000.0, true, false },
        { 88200.0, 96000.0, false, false },
    };

    for (const auto& c : cases)
    {
        AtRate runner;
        runner.prepare (c.host, c.internal, 0);
        SCOPED_TRACE (juce::String (c.host) + " to " + juce::String (c.internal));
        ASSERT_TRUE (runner.active);
        EXPECT_EQ (runner.hasHostFilter, c.hostFilter);
        EXPECT_EQ (runner.hasInternalFilter, c.internalFilter);
        if (c.hostFilter)
        {
            // Filters must be odd-length, and the host delay is half of (taps − 1) plus 100: 101
            // taps would give 150.
            EXPECT_EQ (runner.hostTaps % 2, 1);
            EXPECT_DOUBLE_EQ (runner.hostDelay, (runner.hostTaps - 1) / 2 + 100.0);
        }
        if (c.internalFilter)
        {
            EXPECT_EQ (runner.internalTaps % 2, 1);
        }
        // With no filters the runner's gain must exactly undo the pass gains of the up and down
        // ratios.
        if (! c.hostFilter && ! c.internalFilter)
        {
            EXPECT_FLOAT_EQ (runner.gain, static_cast<float> (1.0 / (AtRate::passGain (runner.upRatio) * AtRate::passGain (runner.downRatio))));
        }
    }
}

TEST (AtRate, AClickComesOutCentredOnTheLatencyAtUnityGain)
{
    struct Case { double host, internal; int innerDelay; };
    const Case cases[] { { 44100.0, 48000.0, 0 }, { 48000.0, 96000.0, 0 }, { 192000.0, 48000.0, 0 },
                         { 48000.0, 96000.0, 60 }, { 44100.0, 48000.0, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.host) + " to " + juce::String (c.internal) + ", inner delay " + juce::String (c.innerDelay));
        AtRate runner;
        runner.prepare (c.host, c.internal, c.innerDelay);
        // A positive latency is needed for the click's peak to be checked at a later sample.
        ASSERT_GT (runner.latency, 0);

        // The 2000 extra samples leave room for the peak and the filters' tails.
        std::vector<float> click (static_cast<size_t> (runner.latency) + 2000, 0.0f);
        click[0] = 1.0f;
        const auto out = run (runner, click, 512, c.innerDelay);
        // The peak must land exactly at the latency, which includes the inner delay (60 or 1 in
        // two of the cases).
        EXPECT_EQ (static_cast<int> (loudest (out)), runner.latency);

        // A steady level passes at its own level.
        runner.reset();
        const std::vector<float> level (static_cast<size_t> (runner.latency) + 4000, 0.5f);
        const auto steady = run (runner, level, 512, c.innerDelay);
        // The last sample, well past the latency, must have settled to the input level of 0.5
        // within 0.001.
        EXPECT_NEAR (steady.back(), 0.5f, 0.001f);
    }
}

TEST (AtRate, BlockSizesDoNotChangeTheStream)
{
    for (const auto& [host, internal] : { std::pair { 44100.0, 48000.0 }, std::pair { 48000.0, 96000.0 }, std::pair { 192000.0, 48000.0 } })
    {
        juce::Random random (11);
        std::vector<float> input (20000);
        for (auto& sample : input)
            sample = random.nextFloat() - 0.5f;

        AtRate runner;
        runner.prepare (host, internal, 3);
        // Single-sample blocks serve as the reference; 255, 256 and 257 straddle a power of two,
        // and 4096 is larger than the whole delay.
        const auto reference = run (runner, input, 1, 3);

        for (const auto blockSize : { 255, 256, 257, 4096 })
        {
            runner.reset();
            EXPECT_EQ (run (runner, input, blockSize, 3), reference) << host << " to " << internal << ", blocks of " << blockSize;
        }
    }
}

TEST (AtRate, AMonoRunIsTheLeftChannelOfAStereoRun)
{
    juce::Random random (12);
    std::vector<float> left (20000), right (20000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = random.nextFloat() - 0.5f;
        right[i] = random.nextFloat() - 0.5f;
    }

    for (const auto& [host, internal] : { std::pair { 44100.0, 96000.0 }, std::pair { 96000.0, 48000.0 } })
    {
        AtRate stereo, mono;
        stereo.prepare (host, internal, 60);
        mono.prepare (host, internal, 60);
        DelayingInner stereoInner (60), monoInner (60);

        auto l = left, r = right, m = left;
        for (size_t start = 0; start < left.size(); start += 300)
        {
            const auto count = static_cast<int> (std::min<size_t> (300, left.size() - start));
            stereo.process (l.data() + start, r.data() + start, l.data() + start, r.data() + start, count, stereoInner);
            // The null right pointers select the mono path, which must reproduce the stereo run's
            // left channel bit for bit.
            mono.process (m.data() + start, nullptr, m.data() + start, nullptr, count, monoInner);
        }
        EXPECT_EQ (m, l) << host << " to " << internal;
        // The channels must differ, or the mono comparison would prove nothing about channel
        // independence.
        EXPECT_NE (l, r);
    }
}

TEST (AtRate, PreparedAgainAtAnotherRateItRunsLikeANewOne)
{
    // A host may prepare the same instance again at another rate; the anti-alias filters then get
    // shorter designs than the ones they ran with.
    struct Case { double firstHost, secondHost, internal; };
    // Eight rates, of which seven differ from each internal rate, give 7 × 6 = 42 ordered pairs
    // per internal rate, 84 cases in all.
    std::vector<Case> cases;
    const double rates[] { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    for (const auto internal : { 48000.0, 96000.0 })
        for (const auto first : rates)
            for (const auto second : rates)
                if (first != second && first != internal && second != internal)  // at the internal rate the runner is idle
                    cases.push_back ({ first, second, internal });

    juce::Random random (5);
    std::vector<float> input (3000);
    for (auto& sample : input)
        sample = random.nextFloat() - 0.5f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.firstHost) + " then " + juce::String (c.secondHost) + " around " + juce::String (c.internal));
        AtRate reused;
        reused.prepare (c.firstHost, c.internal, 3);
        // The output is discarded; this run only leaves filter state behind, which the second
        // prepare has to clear.
        run (reused, input, 512, 3);
        reused.prepare (c.secondHost, c.internal, 3);

        AtRate fresh;
        fresh.prepare (c.secondHost, c.internal, 3);

        // A reused runner must match a fresh one exactly, sample for sample.
        EXPECT_EQ (run (reused, input, 512, 3), run (fresh, input, 512, 3));
    }
}
