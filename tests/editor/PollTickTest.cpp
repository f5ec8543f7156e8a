/*
 * Drives PollTick with millisecond timestamps and meter peaks, then checks the time step it
 * returns, its output envelope, its idle flag, its animation frame indices and the poll interval
 * it picks. Each test builds its own tick. The order of advance calls matters, because each step's
 * length comes from the previous timestamp.
 */
#include "editor/PollTick.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Only the third and fourth peak fields carry the output level here; the fifth field is the
    // swell, as the swell test below sets it.
    wrtx::MeterPeaks output (float peak) { return { 0.0f, 0.0f, peak, peak, 0.0f }; }
    float fromDb (float db) { return std::pow (10.0f, db / 20.0f); }
}

TEST (PollTick, TheFirstTickCountsAThirtiethAndAStallAtMostAQuarterSecond)
{
    PollTick tick;
    // The first call has no earlier time, so it counts one frame at 30 per second. Later calls
    // count the gap in seconds, capped at 0.25.
    EXPECT_DOUBLE_EQ (tick.advance (5000.0, {}), 1.0 / 30.0);
    EXPECT_DOUBLE_EQ (tick.advance (5033.0, {}), 0.033);
    EXPECT_DOUBLE_EQ (tick.advance (65000.0, {}), 0.25);
    EXPECT_DOUBLE_EQ (tick.advance (64000.0, {}), 0.0);  // a counter that went back counts nothing
}

TEST (PollTick, GoesIdleAfterASecondOfQuietWithDecayedEnvelopesAndWakesOnSound)
{
    PollTick tick;
    double now = 0.0;
    tick.advance (now, output (0.5f));
    EXPECT_FALSE (tick.isIdle());

    int ticks = 0;
    while (! tick.isIdle() && ticks < 1000)
    {
        // Steps of 33 ms match the 33 ms interval a visible, active editor polls at.
        tick.advance (now += 33.0, output (0.0001f));  // below -70 dBFS counts as quiet
        ++ticks;
    }
    EXPECT_TRUE (tick.isIdle());
    // 0.0079 is about -42 dBFS, the level the envelope must fall below before the tick goes idle.
    EXPECT_LT (tick.outputEnvelope(), 0.0079f);
    // Quiet for over a second, and the 0.5 peak's envelope (0.3 s) below -42 dBFS: about 1.3 s.
    EXPECT_GT (ticks * 0.033, 1.0);
    EXPECT_LT (ticks * 0.033, 1.6);

    // 0.0004 is about -68 dBFS, just above the quiet threshold, so a single tick at this level
    // wakes it.
    tick.advance (now += 33.0, output (0.0004f));
    EXPECT_FALSE (tick.isIdle());

    PollTick swell;
    swell.advance (0.0, { 0.0f, 0.0f, 0.0f, 0.0f, 0.05f });
    for (int i = 1; i <= 45; ++i)  // 1.5 s: quiet long enough, but the swell's envelope is still up
        swell.advance (33.0 * i, {});
    EXPECT_FALSE (swell.isIdle());
}

TEST (PollTick, FramesFollowTheEnvelopesInDecibels)
{
    // Each case uses one fresh tick fed one peak pair. At -42/-48 dB no frame shows, from -6 dB up
    // the frames sit at their top (11, 11, 8), and -24 dB gives about half.
    struct Case { float outputDb, swellDb; int veilGlow, veil, logoGlow; };
    const Case cases[] = {
        { -100.0f, -100.0f, 0, 0, 0 }, { -42.0f, -48.0f, 0, 0, 0 }, { -6.0f, -12.0f, 11, 11, 8 },
        { 0.0f, 0.0f, 11, 11, 8 }, { -24.0f, -30.0f, 6, 6, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.outputDb);
        PollTick tick;
        tick.advance (0.0, { 0.0f, 0.0f, fromDb (c.outputDb), 0.0f, fromDb (c.swellDb) });
        const auto frames = tick.frames();
        EXPECT_EQ (frames.veilGlow, c.veilGlow);
        EXPECT_EQ (frames.veil, c.veil);
        EXPECT_EQ (frames.logoGlow, c.logoGlow);
    }
}

TEST (PollTick, ThePollRateFollowsVisibilityQuietAndSizeOnScreen)
{
    // A first argument of false stops polling (0), and a true second argument gives 250 ms.
    // Otherwise 1.5 × 1.0 stays at 33 ms, while 1.25 × 1.25 and 1.0 × 2.0 double it to 66 ms.
    EXPECT_EQ (PollTick::intervalFor (false, false, 1.0f, 1.0f), 0);
    EXPECT_EQ (PollTick::intervalFor (true, true, 2.0f, 2.0f), 250);
    EXPECT_EQ (PollTick::intervalFor (true, false, 1.0f, 1.0f), 33);
    EXPECT_EQ (PollTick::intervalFor (true, false, 1.5f, 1.0f), 33);
    EXPECT_EQ (PollTick::intervalFor (true, false, 1.25f, 1.25f), 66);
    EXPECT_EQ (PollTick::intervalFor (true, false, 1.0f, 2.0f), 66);
}
