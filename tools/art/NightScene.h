#pragma once

#include <juce_graphics/juce_graphics.h>

/** Paints the editor's backdrop: a misty moonlit night with a ruined chapel whose doorway sits
    where the editor's veil glows. The same scene comes dark (the door shut in shadow) or lit (a
    cold mint light in the doorway, spilling onto the mist and the path), pixel for pixel aligned,
    so that the editor can fade between them. Deterministic: the same size always gives the same
    image. */
class NightScene
{
public:
    /** The scene's design size; it is painted at any multiple of it. */
    static constexpr int designWidth = 960;
    static constexpr int designHeight = 504;

    /** Where the doorway's light is centred, in design pixels of the scene (the editor's veil
        glow sits there, 40 px lower in editor coordinates). */
    static constexpr float doorX = 505.3f;
    static constexpr float doorY = 204.9f;

    static juce::Image paint (int width, int height, bool lit);
};
