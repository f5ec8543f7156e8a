#pragma once

#include "kit/Fonts.h"
#include "kit/TextItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace spark
{

/** The footer's small stereo meter: a title, two rows of sixteen LEDs (3 dB each, -48 to 0 dB)
    and the level as text. Rises show at once, falls at 26 dB per second. Repaints only the LEDs
    and the text that changed. Message thread only. */
class LedMeter : public juce::Component
{
public:
    static constexpr int leds = 16;
    static constexpr float floorDb = -48.0f;
    static constexpr float silenceDb = -100.0f;
    static constexpr float fallDbPerSecond = 26.0f;

    LedMeter (const Fonts& fonts, juce::String name);

    /** Linear peaks since the last push (1 is 0 dBFS) and the time since it. */
    void push (float left, float right, double seconds);

    void paint (juce::Graphics& g) override;
    Layout layout() const;

    float leftLevel() const noexcept { return leftDb; }
    float rightLevel() const noexcept { return rightDb; }
    float shownLevel() const noexcept { return shownDb; }

    /** How many LEDs a level lights. */
    static int litCount (float db);

    /** "-INF DB" at and below -48.5 dB, else the level to one decimal and " DB". */
    static juce::String levelText (float db);

    /** The leftmost LED's centre and the spacing between centres. */
    static constexpr float firstLedX = 14.0f;
    static constexpr float ledSpacing = 6.6f;

private:
    float rowCentre (int row) const;
    void repaintRow (int row, int before, int after);

    const Fonts& fonts;
    const juce::String name;
    float leftDb = silenceDb;
    float rightDb = silenceDb;
    float shownDb = silenceDb;
};

} // namespace spark
