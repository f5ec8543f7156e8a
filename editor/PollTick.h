#pragma once

#include "engine/MeterPeaks.h"

/** The editor's poll, without the editor: the time step, the slow envelopes of the output and the
    swell, the idle rule and the animation frame numbers that follow the sound. */
class PollTick
{
public:
    struct Frames
    {
        int veilGlow = 0;  // 0..11
        int veil = 0;      // 0..11
        int logoGlow = 0;  // 0..8
    };

    /** Peaks below this (about -70 dBFS) count as silence. */
    static constexpr float quietPeak = 0.000316f;
    /** The longest step a tick counts, however long the stall before it. */
    static constexpr double longestStep = 0.25;
    static constexpr double firstStep = 1.0 / 30.0;

    /** Advances to the time `nowMs` (a millisecond counter) with the peaks since the last tick;
        returns the seconds this tick counts. */
    double advance (double nowMs, const wrtx::MeterPeaks& peaks);

    bool isIdle() const noexcept { return idle; }
    float outputEnvelope() const noexcept { return output; }
    float swellEnvelope() const noexcept { return swellLevel; }
    Frames frames() const noexcept;

    /** The poll's interval in milliseconds: 0 (stopped) while hidden, 250 when idle, 66 when the
        editor is large on screen (its scale times the display's above 1.5), else 33. */
    static int intervalFor (bool showing, bool idle, float editorScale, float displayScale);

    /** dB(x) for the frame rules: 20 log10 x floored at -100, for x above 0. */
    static float decibels (float x);

private:
    double lastTick = 0.0;
    bool ticked = false;
    float output = 0.0f;
    float swellLevel = 0.0f;
    double quietSeconds = 0.0;
    bool idle = false;
};
