#include "dsp/CallPace.h"

#include <gtest/gtest.h>

using wrtx::CallPace;

namespace
{
    // Calls of `period` seconds of audio, each `gap` seconds of clock after the one before; returns
    // whether any of the last `tail` calls counted as ahead.
    bool aheadIn (double period, double gap, int calls, int tail = 100)
    {
        CallPace pace;
        auto now = 0.0;
        auto any = false;
        for (int i = 0; i < calls; ++i)
        {
            pace.called (period, now);
            if (i >= calls - tail)
                any = any || pace.ahead();
            now += gap;
        }
        return any;
    }
} // namespace

TEST (CallPace, OnlyCallsThatOutrunTheClockCountAsAhead)
{
    struct Case { const char* host; double period, gap; int calls; bool ahead; };
    const Case cases[] {
        { "real time, 64 frames", 64 / 48000.0, 64 / 48000.0, 100000, false },
        { "real time, 4096 frames", 4096 / 48000.0, 4096 / 48000.0, 2000, false },
        { "an audio clock 500 ppm fast, for an hour", 512 / 48000.0, 512 / 48000.0 / 1.0005, 340000, false },
        { "twice real time", 512 / 48000.0, 256 / 48000.0, 1000, true },
        { "as fast as it can", 512 / 48000.0, 1.0e-5, 20, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (aheadIn (c.period, c.gap, c.calls), c.ahead) << c.host;
}

TEST (CallPace, APauseBanksNoTimeForARenderAfterIt)
{
    CallPace pace;
    pace.called (0.01, 0.0);
    auto now = 60.0;  // a minute without calls, then calls as fast as they come
    auto calls = 0;
    for (; calls < 100 && ! pace.ahead(); ++calls)
    {
        pace.called (512 / 48000.0, now);
        now += 1.0e-5;
    }
    EXPECT_LT (calls, 10) << "a pause let a render pass for real time for " << calls << " calls";
}
