#include "dsp/RbVoice.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

using wrtx::RbVoice;

namespace
{
    std::vector<float> runMono (RbVoice& voice, const std::vector<float>& input, int callSize)
    {
        std::vector<float> output (input.size());
        for (size_t start = 0; start < input.size(); start += static_cast<size_t> (callSize))
        {
            const auto count = std::min (static_cast<size_t> (callSize), input.size() - start);
            const float* in[] { input.data() + start, input.data() + start };
            float* out[] { output.data() + start, nullptr };
            voice.process (in, out, static_cast<int> (count), true);
        }
        return output;
    }

    size_t loudestSample (const std::vector<float>& signal)
    {
        size_t best = 0;
        for (size_t i = 0; i < signal.size(); ++i)
            if (std::abs (signal[i]) > std::abs (signal[best]))
                best = i;
        return best;
    }

    // Passes its input straight through; told to, it delivers a block short, as the real one may.
    class ShortBlockShifter final : public wrtx::BlockShifter
    {
    public:
        explicit ShortBlockShifter (std::shared_ptr<wrtx::QuietLogger> log) : logger (std::move (log)) {}

        size_t getBlockSize() const override { return 512; }
        void setPitchScale (double) override {}
        void setFormantScale (double) override {}
        void reset() override
        {
            blocks = 0;
            ++resets;
        }

        void shift (const float* const* input, float* const* output) override
        {
            std::copy (input[0], input[0] + 512, output[0]);
            if (blocks++ == shortBlock)
            {
                std::fill (output[0] + 512 - shortfall, output[0] + 512, 0.0f);
                logger->log ("insufficient data at output", 512.0, 512.0 - shortfall);
            }
        }

        int shortBlock = -1;
        int shortfall = 0;
        int resets = 0;

    private:
        std::shared_ptr<wrtx::QuietLogger> logger;
        int blocks = 0;
    };

    class PreparedVoice : public ::testing::Test
    {
    protected:
        static RbVoice& voice()
        {
            static RbVoice prepared;
            static const auto once = [] { prepared.prepare (48000.0, 1, false); return true; }();
            (void) once;
            return prepared;
        }

        void SetUp() override
        {
            auto& v = voice();
            v.alignTo (v.delay());
            v.reset();
        }
    };
} // namespace

TEST_F (PreparedVoice, AnImpulseLeavesTheMeasuredDelayLaterAndAlignedDelayMovesIt)
{
    auto& v = voice();
    ASSERT_GT (v.delay(), v.blockLength());  // at least the wrapper's own block

    std::vector<float> impulse (static_cast<size_t> (v.delay()) + 8192, 0.0f);
    impulse[100] = 1.0f;

    const auto out = runMono (v, impulse, 128);
    EXPECT_NEAR (static_cast<double> (loudestSample (out)), 100.0 + v.delay(), 2.0);

    for (const auto k : { 1, 37, 500 })
    {
        v.alignTo (v.delay() + k);
        v.reset();
        const auto moved = runMono (v, impulse, 128);
        EXPECT_EQ (static_cast<int> (loudestSample (moved)), static_cast<int> (loudestSample (out)) + k) << "k " << k;
    }
}

TEST (RbVoice, CallSizesDoNotChangeTheStream)
{
    // Fresh voices: the stretcher's reset does not forget every trace of earlier pitch changes, so
    // only voices with the same history can be compared sample for sample.
    const auto input = wrtx::testing::noiseSamples (30000, 3, 0.25f);
    auto streamFor = [&] (int callSize)
    {
        RbVoice voice;
        voice.prepare (48000.0, 1, false);
        voice.setRatio (RbVoice::quantizeRatio (std::exp2 (-3.0 / 12.0)));
        return runMono (voice, input, callSize);
    };

    const auto reference = streamFor (1);
    ASSERT_GT (*std::max_element (reference.begin(), reference.end()), 0.01f);
    for (const auto callSize : { 32, 128, 4096 })
        EXPECT_EQ (streamFor (callSize), reference) << "call size " << callSize;
}

TEST_F (PreparedVoice, PitchStepsAreSlewedAtOneAndAHalfSemitonesPerBlock)
{
    auto& v = voice();
    const std::vector<float> block (512, 0.0f);

    struct Case { double target; int blocksToArrive; };
    const Case cases[] { { 0.5, 8 }, { 0.25, 17 }, { RbVoice::quantizeRatio (std::exp2 (1.0 / 12.0)), 1 } };

    for (const auto& c : cases)
    {
        v.reset();
        v.setRatio (c.target);

        for (int b = 1; b <= c.blocksToArrive; ++b)
        {
            runMono (v, block, 512);
            EXPECT_EQ (std::round (v.currentRatio() * 8192.0), v.currentRatio() * 8192.0) << "block " << b;
            if (b < c.blocksToArrive)
            {
                EXPECT_NE (v.currentRatio(), c.target) << "block " << b;
            }
        }
        EXPECT_EQ (v.currentRatio(), c.target) << "target " << c.target;
    }
}

TEST_F (PreparedVoice, RatiosBeyondThreeOctavesAreHeldAtTheLimits)
{
    auto& v = voice();
    const std::vector<float> blocks (512 * 40, 0.0f);

    const std::pair<double, double> cases[] { { 0.05, 0.125 }, { 20.0, 8.0 } };
    for (const auto& [asked, held] : cases)
    {
        v.reset();
        v.setRatio (asked);
        runMono (v, blocks, 512);
        EXPECT_EQ (v.currentRatio(), held);
    }

    EXPECT_EQ (RbVoice::quantizeRatio (1.0 + 0.5 / 8192.0), 1.0 + 1.0 / 8192.0);  // halves away from zero
    EXPECT_EQ (RbVoice::quantizeRatio (0.0), 0.125);
}

TEST (RbVoice, AShortBlockOfAFewSamplesIsBridgedByAStraightLine)
{
    struct Case { int shortfall; bool bridged; };
    const Case cases[] { { 3, true }, { 8, true }, { 9, false } };

    for (const auto& c : cases)
    {
        RbVoice voice;
        auto logger = std::make_shared<wrtx::QuietLogger>();
        auto fake = std::make_unique<ShortBlockShifter> (logger);
        fake->shortBlock = 2;
        fake->shortfall = c.shortfall;
        voice.setShifter (std::move (fake), logger);
        voice.reset();

        // A ramp: a straight-line repair gives back exactly what the shifter dropped.
        std::vector<float> ramp (512 * 6);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<float> (i) / 4096.0f;

        const auto out = runMono (voice, ramp, 100);
        const auto delay = 512 + 8;
        const auto holeStart = 1 * 512 + 512 - c.shortfall;  // the voice's reset ran the fake's block 0

        for (int i = holeStart; i < holeStart + c.shortfall; ++i)
        {
            const auto expected = c.bridged ? ramp[static_cast<size_t> (i)] : 0.0f;
            EXPECT_NEAR (out[static_cast<size_t> (i + delay)], expected, 1.0e-6f) << "shortfall " << c.shortfall << " sample " << i;
        }
        EXPECT_EQ (out[static_cast<size_t> (holeStart - 1 + delay)], ramp[static_cast<size_t> (holeStart - 1)]);
    }
}

TEST (RbVoice, AResetRightAfterAResetPrimesTheShifterOnlyWhenSomethingChangedBetween)
{
    struct Case { const char* between; std::function<void (RbVoice&)> change; int resets; };
    const float silence[512] {};
    const float* in[] { silence, silence };
    float out[512] {};
    float* outs[] { out, nullptr };
    const Case cases[] {
        { "nothing", [] (RbVoice&) {}, 0 },
        { "a ratio", [] (RbVoice& v) { v.setRatio (0.5); }, 1 },
        { "a formant scale", [] (RbVoice& v) { v.setFormantScale (1.5); }, 1 },
        { "an alignment", [] (RbVoice& v) { v.alignTo (700); }, 1 },
        { "audio", [&] (RbVoice& v) { v.process (in, outs, 1, true); }, 1 },
    };

    for (const auto& c : cases)
    {
        RbVoice voice;
        auto logger = std::make_shared<wrtx::QuietLogger>();
        auto fake = std::make_unique<ShortBlockShifter> (logger);
        auto& shifter = *fake;
        voice.setShifter (std::move (fake), logger);
        voice.reset();
        const auto before = shifter.resets;

        c.change (voice);
        voice.reset();
        EXPECT_EQ (shifter.resets - before, c.resets) << c.between;
    }
}

TEST (RbVoice, VoicesOfOneConfigurationMeasureTheirDelayOnce)
{
    // A rate no other test here prepares. Under the thread sanitizer one above 44.1 kHz: below it
    // the library reads past an array of its own, which that sanitizer's allocator turns into a
    // fault now and then.
#if defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define WRTX_RB_UNDER_THREAD_SANITIZER 1
 #endif
#endif
#if WRTX_RB_UNDER_THREAD_SANITIZER
    constexpr double rate = 50000.0;
#else
    constexpr double rate = 32000.0;
#endif
    const auto before = RbVoice::delayMeasurementsRun();

    RbVoice first, second, shortWindow;
    first.prepare (rate, 1, false);
    EXPECT_EQ (RbVoice::delayMeasurementsRun(), before + 1);

    second.prepare (rate, 1, false);
    EXPECT_EQ (RbVoice::delayMeasurementsRun(), before + 1);
    EXPECT_EQ (second.delay(), first.delay());

    shortWindow.prepare (rate, 1, true);
    EXPECT_EQ (RbVoice::delayMeasurementsRun(), before + 2);
    EXPECT_LT (shortWindow.delay(), first.delay());  // the short window answers sooner
}

TEST (RbVoice, TheOptionWordAsksForFormantsChannelsTogetherAndTheWindow)
{
    EXPECT_EQ (RbVoice::optionsFor (false), 0x11100000);
    EXPECT_EQ (RbVoice::optionsFor (true), 0x11000000);
    EXPECT_EQ (RbVoice::ringSizeFor (512), 16384);
}

TEST (RbVoice, ThroughALongSilenceTheShifterRestsAndTheVoiceReturnsAsItWould)
{
    // Two voices at -2 semitones; only one may rest. A phrase, a silence of a second and a half,
    // the phrase again: the resting one stops running the stretcher, then gives the phrase back as
    // loud and, within the few samples the stretcher's resampler phase moves it, as late.
    RbVoice resting, running;
    resting.setMayRest (true);
    resting.prepare (48000.0, 1, false);
    running.prepare (48000.0, 1, false);
    for (auto* v : { &resting, &running })
        v->setRatio (RbVoice::quantizeRatio (std::exp2 (-2.0 / 12.0)));

    std::vector<float> phrase (24000);
    for (size_t i = 0; i < phrase.size(); ++i)
    {
        const auto t = static_cast<double> (i) / 48000.0;
        auto buzz = 0.0;
        for (int h = 1; h <= 8; ++h)
            buzz += std::sin (2.0 * M_PI * 150.0 * h * t) / h;
        phrase[i] = static_cast<float> (0.2 * buzz * std::sin (M_PI * static_cast<double> (i) / static_cast<double> (phrase.size())));
    }
    const size_t secondPhrase = phrase.size() + 72000;
    std::vector<float> input (phrase);
    input.resize (secondPhrase, 0.0f);
    input.insert (input.end(), phrase.begin(), phrase.end());
    input.resize (input.size() + 12000, 0.0f);

    const auto a = runMono (resting, input, 512);
    const auto b = runMono (running, input, 512);
    EXPECT_GT (resting.blocksRested(), 80);
    EXPECT_EQ (running.blocksRested(), 0);

    // Up to the second phrase both are the same stream; at rest it is silence.
    for (size_t i = 0; i < secondPhrase; ++i)
        ASSERT_EQ (a[i], b[i]) << "sample " << i;

    const auto energy = [&] (const std::vector<float>& x)
    {
        auto sum = 0.0;
        for (auto i = secondPhrase; i < x.size(); ++i)
            sum += static_cast<double> (x[i]) * static_cast<double> (x[i]);
        return sum;
    };
    ASSERT_GT (energy (b), 1.0);
    EXPECT_NEAR (energy (a) / energy (b), 1.0, 0.01);

    auto bestLag = 0;
    auto best = -1.0;
    for (int lag = -64; lag <= 64; ++lag)
    {
        auto c = 0.0;
        for (auto i = secondPhrase + 64; i < a.size() - 64; ++i)
            c += static_cast<double> (a[i]) * static_cast<double> (b[static_cast<size_t> (static_cast<long> (i) + lag)]);
        if (c > best)
        {
            best = c;
            bestLag = lag;
        }
    }
    EXPECT_LE (std::abs (bestLag), 16);
}


namespace
{
    // Passes its input straight through after the delay it leaves to its owner; held, it keeps the
    // worker inside a block, as a machine too busy to run it would.
    class HeldShifter final : public wrtx::BlockShifter
    {
    public:
        size_t getBlockSize() const override { return 512; }
        size_t headroom() const override { return 1536; }
        void setPitchScale (double) override {}
        void setFormantScale (double) override {}
        void reset() override { ++resets; }

        void shift (const float* const* input, float* const* output) override
        {
            while (held.load())
                std::this_thread::yield();
            std::copy (input[0], input[0] + 512, output[0]);
        }

        std::atomic<bool> held { false };
        std::atomic<int> resets { 0 };
    };

    // Calls paced by this clock look like a host playing in real time, however fast the test runs.
    std::atomic<double> fakeSeconds { 0.0 };
    double fakeClock() noexcept { return fakeSeconds.load(); }
} // namespace

TEST (RbVoice, OnItsWorkerTheVoiceIsTheStreamOfTheCallingThread)
{
    // Calls paced as in real time hand their blocks to the worker; every other call runs its
    // blocks itself, after waiting for what the worker was given. Whichever thread runs a block,
    // the stream is the calling thread's, sample for sample, with the ratio and formants moving.
    const auto input = wrtx::testing::noiseSamples (48000, 5, 0.25f);
    auto streamFor = [&] (int callSize, bool onWorker)
    {
        RbVoice voice;
        voice.prepare (48000.0, 1, false);
        voice.setPaceClock (&fakeClock);
        voice.useWorker (onWorker);
        std::vector<float> output (input.size());
        for (size_t start = 0, call = 0; start < input.size(); start += static_cast<size_t> (callSize), ++call)
        {
            voice.setHandOver (onWorker && call % 2 == 0);
            voice.setRatio (RbVoice::quantizeRatio (std::exp2 ((static_cast<int> (call / 40) % 5 - 2) * 3.0 / 12.0)));
            voice.setFormantScale (call % 60 < 30 ? 1.0 : 1.3);
            const auto count = std::min (static_cast<size_t> (callSize), input.size() - start);
            const float* in[] { input.data() + start, input.data() + start };
            float* out[] { output.data() + start, nullptr };
            voice.process (in, out, static_cast<int> (count), true);
            fakeSeconds.store (fakeSeconds.load() + static_cast<double> (count) / 48000.0);
        }
        EXPECT_EQ (voice.missedHandOvers(), 0);
        return output;
    };

    for (const auto callSize : { 37, 64, 256 })
    {
        const auto reference = streamFor (callSize, false);
        ASSERT_GT (*std::max_element (reference.begin(), reference.end()), 0.01f);
        EXPECT_EQ (streamFor (callSize, true), reference) << "call size " << callSize;
    }
}

TEST (RbVoice, AWorkerTooBusyToKeepUpLeavesSilenceAndTheVoiceComesBackOnTime)
{
    RbVoice voice;
    auto fake = std::make_unique<HeldShifter>();
    auto& shifter = *fake;
    voice.setShifter (std::move (fake), std::make_shared<wrtx::QuietLogger>());
    voice.reset();
    voice.setPaceClock (&fakeClock);
    voice.useWorker (true);
    voice.setHandOver (true);

    constexpr int call = 64, delay = 512 + 8 + 1536;
    constexpr size_t heldFrom = 16384, heldTo = heldFrom + 20 * 512;
    std::vector<float> ramp (48000 * 2), out (ramp.size(), -1.0f);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.001f + static_cast<float> (i) / static_cast<float> (ramp.size());

    // With the clock standing still the calls outrun it and run the blocks themselves; while the
    // worker is held they keep the pace of real time, as a host's audio thread would, and hand the
    // blocks over without waiting.
    fakeSeconds = 0.0;
    auto run = [&] (size_t from, size_t to, bool inRealTime)
    {
        for (auto start = from; start < to; start += call)
        {
            const float* in[] { ramp.data() + start, ramp.data() + start };
            float* outs[] { out.data() + start, nullptr };
            voice.process (in, outs, call, true);
            if (inRealTime)
                fakeSeconds.store (fakeSeconds.load() + call / 48000.0);
        }
    };

    run (0, heldFrom, false);
    EXPECT_EQ (voice.missedHandOvers(), 0);

    shifter.held = true;
    fakeSeconds.store (static_cast<double> (heldFrom) / 48000.0);  // the clock catches up with the calls
    run (heldFrom, heldTo, true);
    shifter.held = false;
    run (heldTo, ramp.size(), false);

    EXPECT_GT (voice.missedHandOvers(), 0);
    EXPECT_GE (shifter.resets.load(), 1);  // it started afresh rather than play the past

    // Silence where the worker was held, about twenty blocks; everywhere else the voice, on time.
    size_t silent = 0;
    std::vector<size_t> misplaced;
    for (size_t i = delay; i < out.size(); ++i)
    {
        if (out[i] == 0.0f)
            ++silent;
        else if (out[i] != ramp[i - delay])
            misplaced.push_back (i);
    }
    EXPECT_TRUE (misplaced.empty()) << misplaced.size() << " samples out of place, the first at " << misplaced.front();
    EXPECT_GE (silent, 16u * 512u);
    EXPECT_LE (silent, 24u * 512u);
    for (size_t i = out.size() - 8192; i < out.size(); ++i)
        ASSERT_EQ (out[i], ramp[i - delay]) << "sample " << i;
}
