#include "dsp/SwellVerb.h"
#include "dsp/SwellResponseCache.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

using wrtx::SwellShape;
using wrtx::SwellVerb;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    // Waits for a condition the loader thread brings about, never longer than the bound.
    template <typename Condition>
    bool eventually (Condition&& condition, std::chrono::milliseconds bound = std::chrono::seconds (20))
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return true;
    }

    // One block with an impulse at its start through the swell.
    juce::AudioBuffer<float> impulseBlock (SwellVerb& swell)
    {
        juce::AudioBuffer<float> buffer (2, block);
        buffer.clear();
        std::array<float, block> voice {};  // not from the heap: some callers make allocations fail
        voice[0] = 1.0f;
        swell.process (voice.data(), buffer.getWritePointer (0), buffer.getWritePointer (1), block);
        return buffer;
    }

    bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float tolerance)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (std::abs (a.getSample (ch, i) - b.getSample (ch, i)) > tolerance)
                    return false;
        return true;
    }

    // A swell that starts right away (look-ahead shorter than the swell) and one that starts late.
    const SwellShape startsAtOnce { 1000, 1.0 };
    const SwellShape startsLate { 4000, 0.05 };

    struct Sounds
    {
        juce::AudioBuffer<float> late, atOnce;
    };

    // An impulse through fresh swells of each shape: what a change from one to the other must
    // sound like before and after.
    Sounds soundsOfBothShapes()
    {
        SwellVerb late, atOnce;
        late.prepare (rate, block, startsLate);
        atOnce.prepare (rate, block, startsAtOnce);
        return { impulseBlock (late), impulseBlock (atOnce) };
    }
} // namespace

TEST (SwellVerb, TheSwellLastsWithHauntUpToTwoSecondsButNeverBeyondTheLookAhead)
{
    struct Case { SwellShape shape; int samples; };
    const Case cases[] {
        { { 48000, 0.9 }, 43200 }, { { 96000, 0.05 }, 2400 }, { { 200000, 2.0 }, 96000 }, { { 16383, 2.0 }, 16383 },
        { { 0, 2.0 }, 1 }, { { 96000, 5.0 }, 96000 }, { { 96000, -1.0 }, 1 },
        { { 96000, std::numeric_limits<double>::quiet_NaN() }, 1 }, { { 96000, 1.0e300 }, 96000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SwellVerb::swellLength (rate, c.shape), c.samples) << c.shape.length << ", " << c.shape.seconds << " s";
}

TEST (SwellVerb, TheResponseEndsOnTheHallsOnsetExactlyAtTheLookAhead)
{
    orveldsp::HallReverb hall;
    const auto response = SwellVerb::render (rate, { 48000, 0.9 }, hall);

    ASSERT_EQ (response.getNumChannels(), 2);
    ASSERT_EQ (response.getNumSamples(), 48001);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (response.getMagnitude (ch, 0, 4800), 0.0f);
        EXPECT_GT (response.getMagnitude (ch, 4800, 43201), 0.0f);

        // Loud at the end, where the reversed onset is, and faded in at the start.
        EXPECT_GT (response.getMagnitude (ch, 48001 - 4800, 4800), 10.0f * response.getMagnitude (ch, 4800, 4800));
    }
}

TEST (SwellVerb, TheHallResponseStartsAtItsOnset)
{
    orveldsp::HallReverb hall;
    const auto response = SwellVerb::hallResponse (rate, { 48000, 0.9 }, hall, 2000);
    ASSERT_EQ (response.getNumSamples(), 2000);

    const auto peak = std::max (response.getMagnitude (0, 0, 2000), response.getMagnitude (1, 0, 2000));
    const auto first = std::max (std::abs (response.getSample (0, 0)), std::abs (response.getSample (1, 0)));
    EXPECT_GE (first, 0.001f * peak);  // the onset is the first sample

    // The reverberation target: 2 s for swells of up to 1.67 s, 5 s from 4.17 s, 1.2 x between.
    orveldsp::HallReverb shortHall, longHall;
    SwellVerb::hallResponse (rate, { 48000, 0.4 }, shortHall, 100);
    EXPECT_FLOAT_EQ (shortHall.core.decay, orveldsp::HallReverb::decayForSeconds (2.0f));
    SwellVerb::hallResponse (rate, { 200000, 2.0 }, longHall, 100);
    EXPECT_FLOAT_EQ (longHall.core.decay, orveldsp::HallReverb::decayForSeconds (2.4f));
}

TEST (SwellVerb, OfflineTheNewResponseAppliesInTheBlockThatAsksForIt)
{
    SwellVerb reference;
    reference.prepare (rate, block, startsAtOnce);
    const auto expected = impulseBlock (reference);
    ASSERT_GT (expected.getMagnitude (0, 0, block), 0.0f);

    SwellVerb swell;
    swell.prepare (rate, block, startsLate);
    swell.offline = true;
    swell.request (startsAtOnce);
    const auto out = impulseBlock (swell);

    EXPECT_TRUE (sameAudio (out, expected, 1.0e-6f));
    EXPECT_EQ (swell.installedShape(), startsAtOnce);
}

TEST (SwellVerb, OfflineWhenMemoryRunsOutTheOldResponsePlaysOnAndTheNextBlockTriesAgain)
{
    if (! wrtx::testing::FailingAllocations::available)
        GTEST_SKIP() << "this build's sanitizer runtime owns operator new";

    const auto sounds = soundsOfBothShapes();
    const auto& oldSound = sounds.late;
    const auto& newSound = sounds.atOnce;

    SwellVerb swell;
    swell.prepare (rate, block, startsLate);
    swell.stopLoader();  // only the audio thread renders here, whatever the timing
    swell.offline = true;
    swell.request (startsAtOnce);

    juce::AudioBuffer<float> out;
    {
        const wrtx::testing::FailingAllocations outOfMemory;
        out = impulseBlock (swell);
    }
    EXPECT_TRUE (sameAudio (out, oldSound, 1.0e-6f));
    EXPECT_EQ (swell.installedShape(), startsLate);
    EXPECT_EQ (swell.offlineRendersFailed.load(), 1);

    swell.reset();
    EXPECT_TRUE (sameAudio (impulseBlock (swell), newSound, 1.0e-6f));
    EXPECT_EQ (swell.installedShape(), startsAtOnce);
}

TEST (SwellVerb, InRealTimeTheOldResponsePlaysUntilTheLoadersIsHandedOver)
{
    const auto sounds = soundsOfBothShapes();
    const auto& oldSound = sounds.late;
    const auto& newSound = sounds.atOnce;

    SwellVerb swell;
    swell.prepare (rate, block, startsLate);
    swell.request (startsAtOnce);
    EXPECT_TRUE (sameAudio (impulseBlock (swell), oldSound, 1.0e-6f));  // nothing rendered on this thread

    ASSERT_TRUE (eventually ([&] { return swell.hasPendingResponse(); }));
    EXPECT_EQ (swell.installedShape(), startsAtOnce);

    // Handed over, built by the convolution's own thread, then crossfaded (50 ms).
    const auto arrived = eventually ([&]
    {
        swell.reset();
        for (int i = 0; i < 10; ++i)
            impulseBlock (swell);
        swell.reset();
        return sameAudio (impulseBlock (swell), newSound, 1.0e-5f);
    });
    EXPECT_TRUE (arrived);
    EXPECT_FALSE (swell.hasPendingResponse());
}

TEST (SwellVerb, ABurstOfRequestsRendersOnlyTheLast)
{
    SwellVerb swell;
    swell.prepare (rate, block, { 48000, 0.9 });

    for (int amount = 46; amount <= 60; ++amount)
        swell.request ({ 48000, 0.02 * amount });

    ASSERT_TRUE (eventually ([&] { return swell.hasPendingResponse(); }));
    EXPECT_EQ (swell.installedShape(), (SwellShape { 48000, 0.02 * 60 }));
    EXPECT_EQ (swell.responsesMade.load(), 1);

    // Asking for what is already made costs nothing.
    swell.request ({ 48000, 0.02 * 60 });
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (swell.responsesMade.load(), 1);
}

TEST (SwellVerb, ASwellPreparedAtARateAndShapeAlreadyRenderedTakesThatResponseWithoutRendering)
{
    constexpr double otherRate = 32000.0;  // no other test prepares at this rate
    const SwellShape first { 1500, 0.8 };
    const auto renders = [] { return wrtx::SwellResponseCache::rendersDone(); };

    SwellVerb rendered;
    rendered.prepare (otherRate, block, first);
    const auto before = renders();

    SwellVerb copied;
    copied.prepare (otherRate, block, first);
    EXPECT_EQ (renders(), before);
    rendered.offline = copied.offline = true;  // both begin their blocks alike: the same to the bit
    EXPECT_TRUE (sameAudio (impulseBlock (copied), impulseBlock (rendered), 0.0f));

    // Both play the one response the cache holds, not copies of it.
    orveldsp::HallReverb hall;
    const auto cached = wrtx::SwellResponseCache::responseFor (otherRate, first, hall);
    EXPECT_EQ (cached.use_count(), 4);  // the cache's, the two swells', this one

    // Another length, amount or rate is rendered; after four others the first has been let go.
    for (const auto& [r, shape] : { std::pair { otherRate, SwellShape { 1500, 0.82 } }, std::pair { otherRate, SwellShape { 1516, 0.8 } },
                                    std::pair { otherRate + 1.0, first }, std::pair { otherRate, SwellShape { 2000, 0.8 } } })
    {
        const auto count = renders();
        SwellVerb other;
        other.prepare (r, block, shape);
        EXPECT_EQ (renders(), count + 1) << shape.length << " " << shape.seconds << " s at " << r;
    }
    const auto count = renders();
    SwellVerb again;
    again.prepare (otherRate, block, first);
    EXPECT_EQ (renders(), count + 1);
}

TEST (SwellVerb, InstancesPlayingTogetherSpreadTheirBlocksAndOfflineAllBeginAlike)
{
    // Any four instances made one after another (counted from wherever the process begins)
    // begin both their large and their small blocks more than a 64-frame call apart, at every
    // rate's layout, so that their block work falls in different calls.
    const auto apart = [] (int a, int b, int cycle)
    {
        const auto d = std::abs (a - b) % cycle;
        return std::min (d, cycle - d);
    };
    for (const auto sampleRate : { 22050.0, 48000.0, 96000.0, 192000.0 })
    {
        const auto layout = wrtx::PartitionedResponse::Layout::forRate (sampleRate);
        for (const unsigned first : { 0u, 1u, 5u, 1000u, 77777u, 2654435761u, 4294967293u })
            for (unsigned i = 0; i < 4; ++i)
                for (unsigned j = i + 1; j < 4; ++j)
                {
                    const auto a = first + i, b = first + j;  // the count wraps as the process's does
                    const auto startA = SwellVerb::staggeredStart (a, layout), startB = SwellVerb::staggeredStart (b, layout);
                    ASSERT_TRUE (startA >= 0 && startA < layout.largeBlock);
                    EXPECT_GT (apart (startA, startB, layout.largeBlock), 64) << sampleRate << " Hz, instances " << a << " and " << b;
                    EXPECT_GT (apart (startA % layout.smallBlock, startB % layout.smallBlock, layout.smallBlock), 64)
                        << sampleRate << " Hz, instances " << a << " and " << b;
                }
    }

    // Two instances (two different starts in real time) on the same voice: offline the same to
    // the bit, so that a render does not depend on the instances made before it; in real time
    // the same swell within the rounding of where the blocks fall.
    const auto voice = wrtx::testing::noiseSamples (static_cast<size_t> (3 * wrtx::PartitionedResponse::Layout::forRate (rate).largeBlock + 700), 11, 0.5f);
    const auto length = static_cast<int> (voice.size());
    auto swellOf = [&] (SwellVerb& swell, bool offline)
    {
        swell.prepare (rate, 64, startsAtOnce);
        swell.offline = offline;
        juce::AudioBuffer<float> out (2, length);
        for (int o = 0; o < length; o += 64)
        {
            const auto n = std::min (64, length - o);
            swell.process (voice.data() + o, out.getWritePointer (0, o), out.getWritePointer (1, o), n);
        }
        return out;
    };

    for (const auto offline : { true, false })
    {
        SwellVerb first, second;
        const auto a = swellOf (first, offline);
        const auto b = swellOf (second, offline);
        const auto peak = a.getMagnitude (0, length);
        ASSERT_GT (peak, 0.01f);
        EXPECT_TRUE (sameAudio (a, b, offline ? 0.0f : 1.0e-6f * peak)) << (offline ? "offline" : "real time");
    }
}
