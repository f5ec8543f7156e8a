#pragma once

#include <array>
#include <string_view>

/** The effect types and the knob mappings shared by the engine and the editor's read-outs. */
namespace wrtx::voicing
{

enum class Type
{
    Ghost = 0,
    Banshee = 1,
    Restless = 2,
    Lingering = 3
};

constexpr int numTypes = 4;

/** The names the editor shows; the host's choice list derives its names from these. */
constexpr std::array<std::string_view, numTypes> typeNames { "GHOST", "BANSHEE", "RESTLESS", "LINGERING" };

constexpr float defaultHaunt = 0.5f;
constexpr float defaultWhisper = 0.5f;
constexpr float defaultDrift = 0.5f;
constexpr float defaultSpace = 0.5f;
constexpr float defaultMix = 1.0f;

/** The per-type constants behind the mappings. */
struct TypeVoicing
{
    float driftBase;       // semitones at DRIFT 50 %
    float driftSlope;      // further semitones from 50 % to 100 %
    float hallWet;         // hall level at SPACE 50 %
    float hallLengthBase;  // hall seconds at SPACE 50 %
};

/** The constants of a type index, clamped to the four types. */
const TypeVoicing& voicingOf (int type) noexcept;

/** How far ahead of a phrase the swell starts, in seconds, for a HAUNT value (0..1): twice the
    value, never under 50 ms. */
double swellSeconds (double haunt) noexcept;

/** Pitch shift in semitones for a DRIFT knob value. */
float driftSemitones (float x, int type) noexcept;

/** Depth of the slow pitch wobble in semitones, the same for every type. */
float wobbleDepth (float x) noexcept;

/** Hall level 0..1 for a SPACE knob value. */
float hallWet (float x, int type) noexcept;

/** Hall length in seconds for a SPACE knob value. */
double hallSeconds (float x, int type) noexcept;

} // namespace wrtx::voicing
