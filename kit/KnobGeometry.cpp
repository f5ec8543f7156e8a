/*
 * Derives a dial's measures from its diameter by scaling a 160 px design, with a per-size
 * multiplier on strokes and minimums that keep small dials' lines visible.
 */
#include "kit/KnobGeometry.h"

#include <algorithm>

namespace sparkkit
{

namespace
{
    // The design is drawn for a 160 px dial.
    constexpr float designDiameter = 160.0f;

    float strokeFactor (KnobSize size)
    {
        switch (size)
        {
            case KnobSize::Medium: return 1.18f;
            case KnobSize::Small: return 1.55f;
            case KnobSize::Large: break;
        }
        return 1.0f;
    }
}

KnobGeometry KnobGeometry::make (Finish, float diameter, KnobSize size)
{
    // Large at 160 px gives arc 4, arc radius 75, cap radius 65 and shadow reach 16. Small at 22
    // px gives an arc of 2 from the floor, arc radius 9.5, cap radius 6.5 and no glow.
    const auto s = diameter / designDiameter;
    const auto c = strokeFactor (size);
    const auto small = size == KnobSize::Small;

    KnobGeometry g;
    g.diameter = diameter;
    g.arcWidth = std::max (4.0f * s * c, 2.0f);
    g.trackWidth = g.arcWidth;
    g.glowWidth = small ? 0.0f : 2.0f * g.arcWidth;
    g.arcRadius = diameter / 2.0f - g.arcWidth / 2.0f - (small ? 0.5f : 3.0f * s);
    g.capRadius = g.arcRadius - g.arcWidth / 2.0f - std::max (8.0f * s * c, 2.0f);
    g.pointerFrom = 0.72f;
    g.pointerTo = 0.91f;
    g.pointerWidth = std::max (3.0f * s * c, 1.5f);
    g.shadowReach = std::max (16.0f * s, 3.0f);
    return g;
}

} // namespace sparkkit
