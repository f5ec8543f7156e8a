/*
 * Checks the engine's voicing curves against tables of knob position, ghost type and expected
 * value: pitch drift, wobble depth, hall wet level and hall length. Each row goes through the
 * function, and failures print the knob and type.
 */
#include "engine/Voicing.h"

#include <gtest/gtest.h>

namespace voicing = wrtx::voicing;

namespace
{
    // The four ghost types are passed as these plain ints. Out-of-range ints clamp to the nearest
    // end, so 9 behaves as lingering and -3 as ghost.
    constexpr int ghost = 0, banshee = 1, restless = 2, lingering = 3;
} // namespace

TEST (Voicing, DriftMapsTheKnobToSemitonesPerType)
{
    struct Case { float x; int type; float semitones; };
    // Not every type is linear. Ghost falls 4 semitones per unit of knob (0.5 gives -2). Banshee
    // gains 1.5 per quarter up to 3 at halfway, but only 2 more from there to the top.
    const Case cases[] {
        { 0.0f, ghost, 0.0f }, { 0.0f, banshee, 0.0f }, { 0.0f, restless, 0.0f }, { 0.0f, lingering, 0.0f },
        { 0.5f, ghost, -2.0f }, { 0.75f, ghost, -3.0f }, { 1.0f, ghost, -4.0f },
        { 0.25f, banshee, 1.5f }, { 0.5f, banshee, 3.0f }, { 1.0f, banshee, 5.0f },
        { 1.0f, restless, -4.0f },
        { 0.5f, lingering, -4.0f }, { 1.0f, lingering, -6.0f },
        { -1.0f, ghost, 0.0f }, { 2.0f, banshee, 5.0f },       // knob clamped to 0..1
        { 1.0f, 9, -6.0f }, { 1.0f, -3, -4.0f },              // type clamped to 0..3
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (voicing::driftSemitones (c.x, c.type), c.semitones) << "x " << c.x << " type " << c.type;
}

TEST (Voicing, WobbleRisesToHalfASemitoneAtHalfwayThenSlowly)
{
    // The depth equals the knob up to halfway, then adds only 0.1 for the second half (0.75 gives
    // 0.55). Knob values above 1 stay at 0.6.
    const std::pair<float, float> cases[] { { 0.0f, 0.0f }, { 0.25f, 0.25f }, { 0.5f, 0.5f },
                                            { 0.75f, 0.55f }, { 1.0f, 0.6f }, { 3.0f, 0.6f } };
    for (const auto& [x, depth] : cases)
        EXPECT_FLOAT_EQ (voicing::wobbleDepth (x), depth) << "x " << x;
}

TEST (Voicing, HallLevelReachesTheTypesWetLevelAtHalfwayAndIsCappedAtTheTop)
{
    struct Case { float x; int type; float wet; };
    // Below halfway, the level follows the knob for ghost. Above halfway, each type climbs to its
    // own cap: 0.75 for ghost and restless, 0.85 for banshee and lingering.
    const Case cases[] {
        { 0.0f, ghost, 0.0f }, { 0.4f, ghost, 0.4f }, { 0.5f, ghost, 0.5f }, { 0.6f, ghost, 0.55f },
        { 1.0f, ghost, 0.75f }, { 1.0f, restless, 0.75f },
        { 0.5f, banshee, 0.65f }, { 1.0f, banshee, 0.85f },
        { 0.5f, lingering, 0.72f }, { 1.0f, lingering, 0.85f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (voicing::hallWet (c.x, c.type), c.wet) << "x " << c.x << " type " << c.type;
}

TEST (Voicing, HallLengthRunsFromTheShortestHallThroughTheTypesBase)
{
    struct Case { float x; int type; double seconds; };
    // At zero, every type gives 1.371 as a float widened to double. Lingering already reaches 8 s
    // at halfway and goes on to 12.8.
    const Case cases[] {
        { 0.0f, ghost, 1.371000051498413 }, { 0.0f, lingering, 1.371000051498413 },
        { 0.5f, ghost, 5.0 }, { 0.5f, banshee, 5.0 }, { 1.0f, ghost, 8.0 }, { 1.0f, restless, 8.0 },
        { 0.5f, lingering, 8.0 }, { 1.0f, lingering, 12.8 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (voicing::hallSeconds (c.x, c.type), c.seconds) << "x " << c.x << " type " << c.type;

    // Between zero and halfway, the curve is not a straight line, so this point is checked within
    // a tolerance.
    EXPECT_NEAR (voicing::hallSeconds (0.4f, ghost), 4.274, 0.001);
}
