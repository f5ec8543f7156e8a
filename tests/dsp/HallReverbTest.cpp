/*
 * Tests HallReverb, which is prepared at a host rate, shaped with setShape and given a decay from
 * decayForSeconds. Its core runs at 48 kHz through processAt48k, and at other rates process
 * carries it through an atRate runner. The tests check the designed filter and loop-gain
 * coefficients, the decay lookup and the size-dependent allpass tunings. They also check the
 * silence before the tank's input delay is crossed, output independent of piece length, measured
 * reverberation time, and survival of repeated prepares at every rate. The helpers prepare the
 * reverb the same way each time, run it in pieces and measure the decay of an impulse response.
 */
#include "dsp/HallReverb.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

using orveldsp::HallReverb;

namespace
{
    // The high-cut value passed to setShape throughout these tests.
    constexpr float engineHighCut = 0.59053034f;

    struct Stereo
    {
        std::vector<float> left, right;
    };

    // Prepare first, then shape, then decay: the order every test here relies on before checking
    // coefficients.
    void prepareAsTheEngineDoes (HallReverb& hall, double rate, float seconds)
    {
        hall.prepare (rate);
        hall.setShape (1.0f, 0.0f, engineHighCut, 0.0f);
        hall.setDecay (HallReverb::decayForSeconds (seconds));
    }

    // Calls the 48 kHz core directly, bypassing the rate runner; the last piece may be short.
    Stereo runAt48k (HallReverb& hall, const Stereo& input, int pieceSize)
    {
        Stereo out { std::vector<float> (input.left.size()), std::vector<float> (input.right.size()) };
        for (size_t start = 0; start < input.left.size(); start += static_cast<size_t> (pieceSize))
        {
            const auto count = static_cast<int> (std::min (static_cast<size_t> (pieceSize), input.left.size() - start));
            hall.processAt48k (input.left.data() + start, input.right.data() + start,
                               out.left.data() + start, out.right.data() + start, count);
        }
        return out;
    }

    Stereo impulse (size_t length)
    {
        Stereo s { std::vector<float> (length, 0.0f), std::vector<float> (length, 0.0f) };
        s.left[0] = 1.0f;
        s.right[0] = 1.0f;
        return s;
    }

    // Reverberation time from the slope of the backward-integrated energy between -5 and -25 dB.
    double reverbTime (const std::vector<float>& response, double rate)
    {
        // remaining[i] holds the energy from sample i to the end; the extra zero entry lets the
        // last sample read remaining[i + 1].
        std::vector<double> remaining (response.size() + 1, 0.0);
        for (size_t i = response.size(); i-- > 0;)
            remaining[i] = remaining[i + 1] + static_cast<double> (response[i]) * static_cast<double> (response[i]);

        // Returns the first time at which the remaining energy has fallen to the given level, or
        // the response's full length if it never does.
        auto timeAt = [&] (double decibels)
        {
            for (size_t i = 0; i < response.size(); ++i)
                if (10.0 * std::log10 (remaining[i] / remaining[0]) <= decibels)
                    return static_cast<double> (i) / rate;
            return static_cast<double> (response.size()) / rate;
        };

        // The 20 dB span between −5 and −25 dB is scaled by 3 to the 60 dB reverberation time: 1.4
        // s between the two gives 4.2 s.
        return (timeAt (-25.0) - timeAt (-5.0)) * 3.0;
    }
} // namespace

TEST (HallReverb, TheEngineShapeGivesTheDesignedFilters)
{
    HallReverb hall;
    prepareAsTheEngineDoes (hall, 48000.0, 4.0f);

    EXPECT_FLOAT_EQ (hall.core.toneB0, 0.47524056f);
    EXPECT_FLOAT_EQ (hall.core.toneB1, 0.40456077f);
    EXPECT_FLOAT_EQ (hall.core.toneA, 0.12019870f);
    // The initial coefficients are those of exactly 8 kHz; the engine's setting lands within 0.2 Hz.
    EXPECT_NEAR (hall.core.highCutA1, -0.31268185f, 2.0e-5f);
    EXPECT_NEAR (hall.core.highCutB0, 0.35022250f, 2.0e-5f);
    EXPECT_NEAR (hall.core.highCutB1, 0.33709568f, 2.0e-5f);
    EXPECT_FLOAT_EQ (hall.core.lowCutA1, -0.99869186f);

    // The initial loop gains are those of the initial decay at the largest size.
    orvelhalla::ConcertHall fresh;
    // A default-constructed core, with no prepare and no decay set, gives the starting loop gains.
    fresh.updateLoopGains();
    EXPECT_FLOAT_EQ (fresh.gainHigh, 0.6163288f);
    EXPECT_FLOAT_EQ (fresh.gainLow, 0.7242275f);
    EXPECT_FLOAT_EQ (fresh.tuning.loopLength, 13452.0f);

    // Setting the same shape again recomputes nothing.
    hall.core.gainHigh = 0.5f;
    // gainHigh was overwritten as a marker; recomputing the shape would replace the 0.5.
    hall.setShape (1.0f, 0.0f, engineHighCut, 0.0f);
    // Out-of-range arguments clamp to the values of the call above, so this call must not
    // recompute either.
    hall.setShape (3.0f, -1.0f, engineHighCut, -0.5f);  // clamped to the same values
    EXPECT_EQ (hall.core.gainHigh, 0.5f);
}

TEST (HallReverb, DecayForSecondsReadsTheFullSizeRow)
{
    // Pairs of seconds and decay: 1.371 s or less gives 0 and the value caps at 0.7; 1.372 s steps
    // to 0.025, and 5 s is interpolated linearly between the 4.214 s and 5.137 s rows, on a grid
    // of 0.025 per row.
    const std::pair<float, float> cases[] {
        { 1.0f, 0.0f }, { 1.371f, 0.0f }, { 4.214f, 0.4f }, { 22.725f, 0.7f }, { 30.0f, 0.7f },
        { 1.372f, 0.025f }, { 5.0f, 0.025f * (16.0f + (5.0f - 4.214f) / (5.137f - 4.214f)) },
    };
    for (const auto& [seconds, decay] : cases)
        EXPECT_NEAR (HallReverb::decayForSeconds (seconds), decay, 1.0e-6f) << seconds << " s";

    HallReverb hall;
    prepareAsTheEngineDoes (hall, 48000.0, 4.214f);
    // setDecay must store the looked-up value in the core unchanged.
    EXPECT_NEAR (hall.core.decay, 0.4f, 1.0e-6f);
}

TEST (HallReverb, TheTankAllpassesShortenWhenTheSizeCrossesOneHalf)
{
    const auto below = orvelhalla::tuningForSize (0.49f);
    const auto above = orvelhalla::tuningForSize (0.5f);

    // A tank allpass's length is the gap between taps a and a + 4, and a nested allpass's the gap
    // between a and a + 10; crossing 0.5 shortens the first kind and lengthens the second.
    for (size_t a = 0; a < 4; ++a)
        EXPECT_GT (below.tankApTaps[a + 4] - below.tankApTaps[a], above.tankApTaps[a + 4] - above.tankApTaps[a]) << "tank allpass " << a;
    for (size_t a = 0; a < 10; ++a)
        EXPECT_LT (below.nestApTaps[a + 10] - below.nestApTaps[a], above.nestApTaps[a + 10] - above.nestApTaps[a]) << "nested allpass " << a;

    // Below one half the length is 140 × 1.4208 = 198.912, truncated to 198; above, it is 168.
    EXPECT_EQ (below.tankApTaps[4] - below.tankApTaps[0], static_cast<int> (140.0f * 1.4208f));
    EXPECT_EQ (above.tankApTaps[4] - above.tankApTaps[0], 168);
}

TEST (HallReverb, NothingComesOutBeforeTheInputHasCrossedTheTanksInputDelay)
{
    HallReverb hall;
    prepareAsTheEngineDoes (hall, 48000.0, 4.0f);

    // Only the dry gain's residue (cos of a right angle in single precision, -147 dB) gets through.
    const auto out = runAt48k (hall, impulse (8000), 64);
    // The first 962 samples must stay silent; after that both channels must carry a real response.
    for (size_t i = 0; i < 962; ++i)
        ASSERT_LT (std::abs (out.left[i]), 1.0e-7f) << "sample " << i;
    EXPECT_GT (*std::max_element (out.left.begin(), out.left.end()), 1.0e-4f);
    EXPECT_GT (*std::max_element (out.right.begin(), out.right.end()), 1.0e-4f);
}

TEST (HallReverb, PieceLengthsDoNotChangeTheStream)
{
    juce::Random random (21);
    Stereo input { std::vector<float> (6000), std::vector<float> (6000) };
    for (size_t i = 0; i < 6000; ++i)
    {
        input.left[i] = random.nextFloat() - 0.5f;
        input.right[i] = random.nextFloat() - 0.5f;
    }

    HallReverb hall;
    prepareAsTheEngineDoes (hall, 48000.0, 4.0f);
    // Single-sample pieces form the reference; 63, 64 and 127 straddle a 64-sample boundary.
    const auto reference = runAt48k (hall, input, 1);

    for (const auto piece : { 2, 63, 64, 127 })
    {
        // Preparing again has to clear the tank completely for the streams to match exactly.
        prepareAsTheEngineDoes (hall, 48000.0, 4.0f);
        const auto out = runAt48k (hall, input, piece);
        EXPECT_EQ (out.left, reference.left) << "pieces of " << piece;
        EXPECT_EQ (out.right, reference.right) << "pieces of " << piece;
    }
}

TEST (HallReverb, TheHallRingsForAboutTheTimeItWasSetTo)
{
    for (const auto seconds : { 2.342f, 4.214f, 8.783f })
    {
        HallReverb hall;
        prepareAsTheEngineDoes (hall, 48000.0, seconds);
        // The impulse response runs 1.5 times the set time, so its energy falls past −25 dB; the
        // measured time must fall within 10% of the setting.
        const auto out = runAt48k (hall, impulse (static_cast<size_t> (48000.0f * seconds * 1.5f)), 512);
        EXPECT_NEAR (reverbTime (out.left, 48000.0), static_cast<double> (seconds), 0.1 * static_cast<double> (seconds)) << seconds << " s";
    }
}

TEST (HallReverb, AtOtherRatesTheRunnerCarriesItAndTheDelayFollows)
{
    for (const auto rate : { 44100.0, 96000.0 })
    {
        HallReverb hall;
        prepareAsTheEngineDoes (hall, rate, 4.0f);
        // At 44.1 and 96 kHz the runner is active and adds latency beyond 1; at 48 kHz it stays
        // idle and the latency is 1.
        EXPECT_TRUE (hall.atRate.active);
        EXPECT_GT (hall.latency(), 1);

        std::vector<float> left (8192, 0.0f), right (8192, 0.0f);
        left[0] = right[0] = 1.0f;
        // Processes in place through the rate runner, with one block covering the whole buffer.
        hall.process (left.data(), right.data(), left.data(), right.data(), 8192);
        EXPECT_GT (*std::max_element (left.begin(), left.end()), 1.0e-4f) << rate;
    }

    HallReverb at48k;
    prepareAsTheEngineDoes (at48k, 48000.0, 4.0f);
    EXPECT_FALSE (at48k.atRate.active);
    EXPECT_EQ (at48k.latency(), 1);
}

TEST (HallReverb, PreparedAgainAtEveryRateUpAndDownItKeepsRunning)
{
    // One instance is prepared 15 times, up through every rate and back down, without a reset or a
    // new object.
    const double rates[] { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0,
                            176400.0, 96000.0, 88200.0, 48000.0, 44100.0, 32000.0, 22050.0 };
    orveldsp::HallReverb hall;
    juce::Random random (2);
    std::vector<float> left (4096), right (4096);
    for (const auto rate : rates)
    {
        hall.prepare (rate);
        hall.setShape (1.0f, 0.0f, 0.59053034f, 0.0f);
        // Odd and single-sample block sizes mixed with full ones, all within the 4096-sample
        // buffers.
        for (const auto n : { 512, 100, 512, 1, 333, 4096 })
        {
            // Only the first n samples are refilled with noise of at most ±0.15, and every output
            // sample must stay finite.
            for (int i = 0; i < n; ++i)
                left[static_cast<size_t> (i)] = right[static_cast<size_t> (i)] = 0.3f * (random.nextFloat() - 0.5f);
            hall.process (left.data(), right.data(), left.data(), right.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (std::isfinite (left[static_cast<size_t> (i)]) && std::isfinite (right[static_cast<size_t> (i)])) << rate << ", block " << n;
        }
    }
}
