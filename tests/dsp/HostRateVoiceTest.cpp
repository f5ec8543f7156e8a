#include "dsp/HostRateVoice.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using wrtx::HostRateVoice;

namespace
{
    std::vector<float> run (HostRateVoice& voice, std::vector<float> samples, int callSize)
    {
        for (size_t start = 0; start < samples.size(); start += static_cast<size_t> (callSize))
            voice.process (samples.data() + start, static_cast<int> (std::min (static_cast<size_t> (callSize), samples.size() - start)));
        return samples;
    }

    // Where a burst put in at `at` comes out: the lag of the largest correlation near `expected`.
    int arrivalOf (const std::vector<float>& burst, int at, const std::vector<float>& out, int expected)
    {
        auto best = -1.0;
        auto bestLag = 0;
        for (int lag = expected - 400; lag <= expected + 400; ++lag)
        {
            double c = 0.0;
            for (size_t i = 0; i < burst.size(); ++i)
                c += static_cast<double> (burst[i]) * static_cast<double> (out[static_cast<size_t> (at + lag) + i]);
            if (c > best)
            {
                best = c;
                bestLag = lag;
            }
        }
        return bestLag;
    }
} // namespace

TEST (HostRateVoice, FromEightyEightKilohertzUpTheVoiceRunsAtHalfOrAQuarterOfTheRate)
{
    const std::pair<double, double> cases[] { { 22050.0, 22050.0 }, { 44100.0, 44100.0 }, { 48000.0, 48000.0 }, { 64000.0, 64000.0 },
                                              { 88200.0, 44100.0 }, { 96000.0, 48000.0 }, { 176400.0, 44100.0 }, { 192000.0, 48000.0 },
                                              { 384000.0, 48000.0 } };
    for (const auto& [host, voice] : cases)
        EXPECT_EQ (HostRateVoice::voiceRateFor (host), voice) << host;
}

TEST (HostRateVoice, AtNinetySixKilohertzTheDelayIsTheRoundTripAndADrainMovesItNoMoreThanTheVoice)
{
    // Where a burst arrives against the delay: on a fresh voice, and after (as in LIVE) a second of
    // draining with something left in the runner. The stretcher itself comes back a few samples
    // off after a drain (how many depends on where its blocks fell); the runner adds nothing to it.
    auto arrivals = [] (double rate)
    {
        HostRateVoice voice;
        voice.prepare (rate);
        voice.setRatio (wrtx::RbVoice::ratioForSemitones (0.0));
        const auto delay = voice.delay();
        EXPECT_EQ (HostRateVoice::knownDelay (rate), delay) << rate;  // the voice's own delay is cached now

        const auto burst = wrtx::testing::noiseSamples (4800, 5, 0.25f);
        std::vector<float> input (static_cast<size_t> (delay) + 12000, 0.0f);
        std::copy (burst.begin(), burst.end(), input.begin() + 100);
        const auto fresh = arrivalOf (burst, 100, run (voice, input, 64), delay) - delay;

        auto tail = wrtx::testing::noiseSamples (300, 6, 0.25f);
        voice.process (tail.data(), 300);
        for (int drained = 0; drained < static_cast<int> (rate); drained += 32)
            voice.drain (32);
        const auto drained = arrivalOf (burst, 100, run (voice, input, 64), delay) - delay;
        return std::pair { fresh, drained };
    };

    const auto [fresh48, drained48] = arrivals (48000.0);
    const auto [fresh96, drained96] = arrivals (96000.0);
    EXPECT_NEAR (fresh48, 0, 2);
    EXPECT_NEAR (fresh96, 0, 2);
    EXPECT_LE (std::abs (drained96), 2 * std::abs (drained48) + 2);

    HostRateVoice high;
    high.prepare (96000.0);
    EXPECT_GT (high.delay(), 2 * *wrtx::RbVoice::knownDelay (48000.0, 1, false));
}

TEST (HostRateVoice, AtNinetySixKilohertzCallSizesDoNotChangeTheStream)
{
    const auto input = wrtx::testing::noiseSamples (40000, 3, 0.25f);
    auto streamFor = [&] (int callSize)
    {
        HostRateVoice voice;
        voice.prepare (96000.0);
        voice.setRatio (wrtx::RbVoice::quantizeRatio (std::exp2 (-3.0 / 12.0)));
        return run (voice, input, callSize);
    };

    const auto reference = streamFor (1);
    ASSERT_GT (*std::max_element (reference.begin(), reference.end()), 0.01f);
    for (const auto callSize : { 32, 37, 512 })
        EXPECT_EQ (streamFor (callSize), reference) << "call size " << callSize;
}
