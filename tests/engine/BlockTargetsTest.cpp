/*
 * Checks BlockTargets::from, which turns one GhostSettings into the values the engine works with
 * for a block: pitch, wobble, swell and hall levels and times, gains, mix and the engage flag.
 * Each case changes a few fields of the defaults through with and lists every expected target. A
 * case therefore also pins the targets it does not touch to their default values.
 */
#include "engine/BlockTargets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Decibels to linear gain: -24 dB gives about 0.063 and 6 dB about 1.995.
    float fromDb (float db) { return std::pow (10.0f, db / 20.0f); }
} // namespace

TEST (BlockTargets, WhatEachSettingAsksOfTheEngine)
{
    struct Case
    {
        const char* name;
        GhostSettings settings;
        float semitones, wobble, swellGain, hauntTrim, breathGain, eqAmount, ringMix, hallMix, hallTrim, outputGain, inputGain, engage, mix;
        double formantRatio, swellSeconds, hallSeconds;
        bool voiceMoves;
    };

    // Starts from default GhostSettings and applies one change, so each case states only what
    // differs.
    const auto with = [] (auto change)
    {
        GhostSettings s;
        change (s);
        return s;
    };

    // Worked values: -2 semitones matches a formant ratio of 2^(-2/12) ≈ 0.8909, and -4 matches
    // 0.7937. HAUNT 0.333 doubles to a swellGain of 0.666 but gives 0.66 s from whole percent.
    // WHISPER 0.8 gives a breath of 0.6. Bypass turns engage to 0, and a MIX of 1.5 comes out as
    // 1.
    const Case cases[] {
        { "the defaults", {}, -2.0f, 0.5f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.8909, 1.0, 5.0, true },
        { "banshee, DRIFT and OUTPUT at their extremes", with ([] (auto& s) { s.type = 1; s.drift = 1.0f; s.outputDb = -24.0f; }),
          5.0f, 0.6f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.65f, 1.0f, fromDb (-24.0f), 1.0f, 1.0f, 1.0f, 1.2624, 1.0, 5.0, true },
        { "banshee with no hall", with ([] (auto& s) { s.type = 1; s.drift = 1.0f; s.space = 0.0f; }),
          5.0f, 0.6f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.9097f, 1.0f, 1.0f, 1.0f, 1.0f, 1.2624, 1.0, 1.371, true },
        { "restless", with ([] (auto& s) { s.type = 2; }),
          -2.0f, 0.5f, 1.0f, 1.0f, 0.0f, 1.0f, 0.18f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.8909, 1.0, 5.0, true },
        { "lingering, and a type beyond the four", with ([] (auto& s) { s.type = 7; }),
          -4.0f, 0.5f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.72f, 0.7906f, 1.0f, 1.0f, 1.0f, 1.0f, 0.7937, 1.0, 8.0, true },
        { "no DRIFT: the voice stands still", with ([] (auto& s) { s.drift = 0.0f; }),
          0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0, 1.0, 5.0, false },
        { "WHISPER above half brings the breath in", with ([] (auto& s) { s.whisper = 0.8f; }),
          -2.0f, 0.5f, 1.0f, 1.0f, 0.6f, 1.3f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.8909, 1.0, 5.0, true },
        { "WHISPER under half is the EQ alone", with ([] (auto& s) { s.whisper = 0.25f; }),
          -2.0f, 0.5f, 1.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.8909, 1.0, 5.0, true },
        { "HAUNT off: no swell, the wet level held", with ([] (auto& s) { s.haunt = 0.0f; }),
          -2.0f, 0.5f, 0.0f, 1.0464f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.8909, 0.05, 5.0, true },
        { "HAUNT full", with ([] (auto& s) { s.haunt = 1.0f; }),
          -2.0f, 0.5f, 2.0f, 0.8908f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.8909, 2.0, 5.0, true },
        { "HAUNT in whole percent", with ([] (auto& s) { s.haunt = 0.333f; }),
          -2.0f, 0.5f, 0.666f, 1.0250f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.8909, 0.66, 5.0, true },
        { "bypassed, INPUT up, MIX out of range", with ([] (auto& s) { s.bypass = true; s.inputDb = 6.0f; s.mix = 1.5f; }),
          -2.0f, 0.5f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 1.0f, fromDb (6.0f), 0.0f, 1.0f, 0.8909, 1.0, 5.0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto t = wrtx::BlockTargets::from (c.settings);
        EXPECT_FLOAT_EQ (t.semitones, c.semitones);
        EXPECT_FLOAT_EQ (t.wobble, c.wobble);
        EXPECT_FLOAT_EQ (t.swellGain, c.swellGain);
        // The trims are compared within 1e-4 because the expected values are written to four
        // decimals.
        EXPECT_NEAR (t.hauntTrim, c.hauntTrim, 1e-4f);
        EXPECT_FLOAT_EQ (t.breathGain, c.breathGain);
        EXPECT_FLOAT_EQ (t.eqAmount, c.eqAmount);
        EXPECT_FLOAT_EQ (t.ringMix, c.ringMix);
        EXPECT_FLOAT_EQ (t.hallMix, c.hallMix);
        EXPECT_NEAR (t.hallTrim, c.hallTrim, 1e-4f);
        EXPECT_FLOAT_EQ (t.outputGain, c.outputGain);
        EXPECT_FLOAT_EQ (t.inputGain, c.inputGain);
        // engage is compared exactly; in these cases it is 0 when bypassed and 1 otherwise.
        EXPECT_EQ (t.engage, c.engage);
        EXPECT_FLOAT_EQ (t.mix, c.mix);
        EXPECT_NEAR (t.formantRatio, c.formantRatio, 1e-4);
        // swellSeconds is compared to within a few ulps, so the whole-percent rounding must land
        // on 0.66 itself.
        EXPECT_DOUBLE_EQ (t.swellSeconds, c.swellSeconds);
        EXPECT_NEAR (t.hallSeconds, c.hallSeconds, 1e-6);
        EXPECT_EQ (t.voiceMoves, c.voiceMoves);
    }
}
