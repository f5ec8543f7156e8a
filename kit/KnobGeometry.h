#pragma once

#include "kit/KitTypes.h"

namespace sparkkit
{

/** A dial's measures in logical pixels for one finish, diameter and size. Everything scales with
    the diameter; the smaller sizes thicken their strokes (a 2 px arc on a 22 px knob would vanish). */
struct KnobGeometry
{
    float diameter = 0.0f;
    float arcRadius = 0.0f;     // centre line of the value arc
    float trackWidth = 0.0f;    // the groove under the arc
    float arcWidth = 0.0f;
    float glowWidth = 0.0f;     // the soft glow under the arc; 0 draws none
    float capRadius = 0.0f;
    float pointerFrom = 0.0f;   // the pointer's ends, as fractions of the cap radius
    float pointerTo = 0.0f;
    float pointerWidth = 0.0f;
    float shadowReach = 0.0f;   // how far the cap's drop shadow reaches past the cap

    static KnobGeometry make (Finish finish, float diameter, KnobSize size);
};

} // namespace sparkkit
