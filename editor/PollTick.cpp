#include "editor/PollTick.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float outputRelease = 0.3f;  // seconds: the glow follows the voice, not every syllable
    constexpr float swellRelease = 1.2f;   // the veil fades as slowly as a swell rises
    constexpr double idleAfter = 1.0;      // seconds of quiet before the poll slows down
    constexpr float idleOutput = 0.0079f;  // about -42 dBFS: the output glow has gone dark
    constexpr float idleSwell = 0.0039f;   // about -48 dBFS: the veil has gone dark

    /** 0 at `floorDb`, 1 at 36 dB above it. */
    float levelAbove (float envelope, float floorDb)
    {
        if (envelope <= 0.0f)
            return 0.0f;
        return std::clamp ((PollTick::decibels (envelope) - floorDb) / 36.0f, 0.0f, 1.0f);
    }
}

float PollTick::decibels (float x)
{
    return std::max (20.0f * std::log10 (x), -100.0f);
}

double PollTick::advance (double nowMs, const wrtx::MeterPeaks& peaks)
{
    const auto dt = ticked ? std::clamp ((nowMs - lastTick) / 1000.0, 0.0, longestStep) : firstStep;
    lastTick = nowMs;
    ticked = true;

    const auto outputPeak = std::max (peaks.outputLeft, peaks.outputRight);
    output = std::max (output * static_cast<float> (std::exp (-dt / static_cast<double> (outputRelease))), outputPeak);
    swellLevel = std::max (swellLevel * static_cast<float> (std::exp (-dt / static_cast<double> (swellRelease))), peaks.swell);

    if (outputPeak > quietPeak || peaks.swell > quietPeak)
    {
        quietSeconds = 0.0;
        idle = false;
    }
    else
    {
        quietSeconds += dt;
        idle = quietSeconds > idleAfter && output < idleOutput && swellLevel < idleSwell;
    }
    return dt;
}

PollTick::Frames PollTick::frames() const noexcept
{
    const auto outputLevel = levelAbove (output, -42.0f);
    const auto swellFrame = levelAbove (swellLevel, -48.0f);
    const auto frame = [] (float level, float last) { return static_cast<int> (std::lround (level * last)); };
    return { frame (outputLevel, 11.0f), frame (swellFrame, 11.0f), frame (outputLevel, 8.0f) };
}

int PollTick::intervalFor (bool showing, bool idleNow, float editorScale, float displayScale)
{
    if (! showing)
        return 0;
    const auto rate = idleNow ? 4 : editorScale * displayScale > 1.5f ? 15 : 30;
    return 1000 / rate;
}
