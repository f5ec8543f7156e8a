#pragma once

#include "parameters/ParameterTable.h"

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

/** One per name of the parameter table's TYPE choices. */
constexpr int numTypes = static_cast<int> (parameters::typeNames.size());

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
