#include "engine/GhostEngine.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // Runs a signal through the engine in host blocks and returns what came out.
    juce::AudioBuffer<float> runThrough (GhostEngine& engine, const juce::AudioBuffer<float>& signal,
                                         int hostBlock, const GhostSettings& settings = {})
    {
        juce::AudioBuffer<float> out (signal);
        for (int start = 0; start < signal.getNumSamples(); start += hostBlock)
        {
            const auto len = std::min (hostBlock, signal.getNumSamples() - start);
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), out.getNumChannels(), start, len);
            engine.process (block, settings);
        }
        return out;
    }

    juce::AudioBuffer<float> impulseAt (int position, int length, int channels)
    {
        juce::AudioBuffer<float> buffer (channels, length);
        buffer.clear();
        for (int ch = 0; ch < channels; ++ch)
            buffer.setSample (ch, position, 1.0f);
        return buffer;
    }
} // namespace

TEST (GhostEngine, PrepareFallsBackToSaneDefaultsAndClampsTheChunkSize)
{
    GhostEngine engine;
    engine.prepare (0.0, 0, 0, {});
    EXPECT_EQ (engine.getSampleRate(), 48000.0);
    EXPECT_EQ (engine.getMaxBlock(), 512);
    EXPECT_EQ (engine.getChannels(), 1);
    EXPECT_EQ (engine.getTotalLatency(), 96000);

    const std::pair<int, int> blocks[] { { 16, 32 }, { 32, 32 }, { 256, 256 }, { 512, 512 }, { 4096, 512 }, { -7, 512 } };
    for (const auto& [asked, used] : blocks)
    {
        engine.prepare (48000.0, asked, 2, {});
        EXPECT_EQ (engine.getMaxBlock(), used) << "asked for " << asked;
    }

    engine.prepare (44100.0, 512, 5, {});
    EXPECT_EQ (engine.getChannels(), 2);
}

TEST (GhostEngine, LatencyIsTwoSecondsAtTheRateUnlessTheCapIsSmaller)
{
    struct Case { double rate; int cap; int latency; };
    const Case cases[] {
        { 44100.0, 0, 88200 }, { 48000.0, 0, 96000 }, { 96000.0, 0, 192000 },
        { 22050.25, 0, 44101 },                  // 44100.5 rounds away from zero
        { 48000.0, 16383, 16383 }, { 8000.0, 16383, 16000 }, { 48000.0, -1, 96000 },
    };

    for (const auto& c : cases)
    {
        GhostEngine engine;
        engine.latencyCap = c.cap;
        engine.prepare (c.rate, 512, 2, {});
        EXPECT_EQ (engine.getTotalLatency(), c.latency) << c.rate << " Hz, cap " << c.cap;
        EXPECT_EQ (engine.getSwellLookahead(), c.latency);
    }
}

TEST (GhostEngine, AHostBlockIsCutIntoChunksOfThePreparedSize)
{
    GhostEngine engine;
    engine.prepare (48000.0, 256, 2, {});

    std::vector<int> chunks;
    engine.chunkObserver = [&] (int length) { chunks.push_back (length); };

    juce::AudioBuffer<float> block (2, 1000);
    block.clear();
    engine.process (block, {});
    EXPECT_EQ (chunks, (std::vector<int> { 256, 256, 256, 232 }));
}

TEST (GhostEngine, TheSignalLeavesExactlyTheTotalLatencyLater)
{
    // Odd host blocks against a 512-sample chunk size, at rates whose latencies differ.
    struct Case { double rate; int channels; int hostBlock; };
    const Case cases[] { { 48000.0, 2, 333 }, { 44100.0, 1, 512 }, { 96000.0, 2, 4096 }, { 8000.0, 1, 1 } };

    for (const auto& c : cases)
    {
        GhostEngine engine;
        engine.prepare (c.rate, 512, c.channels, {});
        const auto latency = engine.getTotalLatency();

        juce::AudioBuffer<float> signal (c.channels, latency + 3000);
        signal.clear();
        juce::AudioBuffer<float> noise (c.channels, 2000);
        wrtx::testing::fillWithNoise (noise, 7);
        for (int ch = 0; ch < c.channels; ++ch)
            signal.copyFrom (ch, 100, noise, ch, 0, 2000);

        const auto out = runThrough (engine, signal, c.hostBlock);

        for (int ch = 0; ch < c.channels; ++ch)
        {
            EXPECT_EQ (wrtx::testing::firstSampleAbove (out.getReadPointer (ch), out.getNumSamples(), 1.0e-6f), 100 + latency)
                << c.rate << " Hz, channel " << ch;
            for (int i = 0; i < 2000; ++i)
                ASSERT_EQ (out.getSample (ch, 100 + latency + i), noise.getSample (ch, i)) << "sample " << i;
        }
    }
}

TEST (GhostEngine, AStereoBufferOnAMonoEngineHasOnlyItsFirstChannelProcessed)
{
    GhostEngine engine;
    engine.prepare (48000.0, 512, 1, {});

    auto buffer = impulseAt (0, 512, 2);
    engine.process (buffer, {});

    EXPECT_EQ (buffer.getSample (0, 0), 0.0f);  // delayed away
    EXPECT_EQ (buffer.getSample (1, 0), 1.0f);  // untouched
}

TEST (GhostEngine, BeforePrepareTheOutputIsSilentAndEmptyBlocksDoNothing)
{
    GhostEngine engine;
    auto buffer = impulseAt (3, 64, 2);
    engine.process (buffer, {});
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);

    engine.prepare (48000.0, 512, 2, {});
    juce::AudioBuffer<float> empty (2, 0);
    engine.process (empty, {});
    juce::AudioBuffer<float> noChannels (0, 64);
    engine.process (noChannels, {});
    EXPECT_EQ (engine.inputPeak[0].load(), 0.0f);
}

TEST (GhostEngine, NonFiniteInputBecomesSilenceInsteadOfPoisoningTheDelay)
{
    GhostEngine engine;
    GhostSettings live;
    live.live = true;  // no delay: what goes in comes straight out
    engine.prepare (48000.0, 512, 2, live);

    juce::AudioBuffer<float> buffer (2, 8);
    const float in[] { 0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -0.25f, 0.0f, 1.0f, -1.0f };
    for (int ch = 0; ch < 2; ++ch)
        buffer.copyFrom (ch, 0, in, 8);

    engine.process (buffer, live);

    const float expected[] { 0.5f, 0.0f, 0.0f, 0.0f, -0.25f, 0.0f, 1.0f, -1.0f };
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (buffer.getSample (ch, i), expected[i]) << "channel " << ch << " sample " << i;
}

TEST (GhostEngine, LiveModePassesTheInputUndelayedAndDropsWhatTheDelayHeld)
{
    GhostEngine engine;
    engine.prepare (48000.0, 512, 1, {});

    auto before = impulseAt (0, 512, 1);
    engine.process (before, {});  // the impulse now waits in the delay line

    GhostSettings live;
    live.live = true;
    auto during = impulseAt (10, 512, 1);
    engine.process (during, live);
    EXPECT_TRUE (engine.isLive());
    EXPECT_EQ (wrtx::testing::firstSampleAbove (during.getReadPointer (0), 512, 0.5f), 10);

    // Back to normal: two seconds of output hold neither impulse.
    juce::AudioBuffer<float> silence (1, 96000 + 1024);
    silence.clear();
    const auto after = runThrough (engine, silence, 512);
    EXPECT_FALSE (engine.isLive());
    EXPECT_EQ (after.getMagnitude (0, 0, after.getNumSamples()), 0.0f);
}

TEST (GhostEngine, MetersHoldThePeakSinceTheyWereLastTaken)
{
    GhostEngine engine;
    engine.prepare (48000.0, 512, 1, {});

    juce::AudioBuffer<float> buffer (1, 100);
    buffer.clear();
    buffer.setSample (0, 40, -0.6f);
    engine.process (buffer, {});

    EXPECT_EQ (engine.inputPeak[0].exchange (0.0f), 0.6f);
    EXPECT_EQ (engine.inputPeak[1].exchange (0.0f), 0.6f);  // mono shows on both sides
    EXPECT_EQ (engine.outputPeak[0].load(), 0.0f);          // still inside the delay

    buffer.clear();
    buffer.setSample (0, 0, 0.2f);
    engine.process (buffer, {});
    EXPECT_EQ (engine.inputPeak[0].load(), 0.2f);           // taken meters start again from zero

    engine.reset();
    EXPECT_EQ (engine.inputPeak[0].load(), 0.0f);
}
