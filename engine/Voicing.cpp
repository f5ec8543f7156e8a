#include "engine/Voicing.h"

#include <algorithm>
#include <array>

namespace wrtx::voicing
{

namespace
{
    constexpr std::array<TypeVoicing, numTypes> voicings { {
        { -2.0f, -2.0f, 0.5f, 5.0f },   // Ghost
        { 3.0f, 2.0f, 0.65f, 5.0f },    // Banshee
        { -2.0f, -2.0f, 0.5f, 5.0f },   // Restless
        { -4.0f, -2.0f, 0.72f, 8.0f },  // Lingering
    } };

    // The shortest hall, kept as the single-precision constant it always was so that read-outs
    // and the engine agree to the last digit.
    constexpr double shortestHallSeconds = static_cast<double> (1.371f);

    // The swell reaches at most 2 s ahead (the latency the host lines up); under 50 ms it would
    // be a click rather than a swell.
    constexpr double shortestSwellSeconds = 0.05, longestSwellSeconds = 2.0;

    float clampKnob (float x) noexcept { return std::clamp (x, 0.0f, 1.0f); }
} // namespace

const TypeVoicing& voicingOf (int type) noexcept
{
    return voicings[static_cast<size_t> (std::clamp (type, 0, numTypes - 1))];
}

double swellSeconds (double haunt) noexcept
{
    return std::clamp (2.0 * std::clamp (haunt, 0.0, 1.0), shortestSwellSeconds, longestSwellSeconds);
}

float driftSemitones (float x, int type) noexcept
{
    x = clampKnob (x);
    const auto& v = voicingOf (type);

    if (x <= 0.5f)
        return v.driftBase * x * 2.0f;

    return v.driftBase + v.driftSlope * (x - 0.5f) * 2.0f;
}

float wobbleDepth (float x) noexcept
{
    x = clampKnob (x);

    if (x <= 0.5f)
        return 0.5f * x * 2.0f;

    return 0.5f + 0.1f * (x - 0.5f) * 2.0f;
}

float hallWet (float x, int type) noexcept
{
    x = clampKnob (x);
    const auto w = voicingOf (type).hallWet;

    if (x <= 0.5f)
        return w * x * 2.0f;

    return w + (x - 0.5f) * 2.0f * (std::min (w + 0.25f, 0.85f) - w);
}

double hallSeconds (float x, int type) noexcept
{
    const auto xd = static_cast<double> (clampKnob (x));
    const auto base = static_cast<double> (voicingOf (type).hallLengthBase);

    if (xd <= 0.5)
        return shortestHallSeconds + (base - shortestHallSeconds) * xd * 2.0;

    return base * (1.0 + (xd - 0.5) * 0.6 * 2.0);
}

} // namespace wrtx::voicing
