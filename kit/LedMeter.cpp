/*
 * Keeps a falling peak level in decibels for each channel and paints two LED rows and a level
 * readout from it. push converts linear peaks to decibels, passes rises through at once and limits
 * falls to the fall rate times the elapsed time. It then repaints only the span of LEDs whose lit
 * count changed, and the readout when its text changed. paint skips rows that lie outside the
 * clip. Levels below the scale keep falling toward -100 dB, which lights nothing.
 */
#include "kit/LedMeter.h"

#include "kit/Palette.h"

#include <algorithm>
#include <cmath>

namespace spark
{

namespace
{
    constexpr float ledDiameter = 4.0f;

    float decibels (float peak)
    {
        // Zero or negative peaks and anything quieter than -100 dB read as silence, which keeps
        // log10 away from zero.
        return peak > 0.0f ? std::max (20.0f * std::log10 (peak), LedMeter::silenceDb) : LedMeter::silenceDb;
    }

    float fall (float shown, float incoming, float step)
    {
        // Takes the new level unless it is lower than the shown one by more than a step. Shown
        // -10, incoming -40 and 0.1 s give a step of 2.6, so the result is -12.6.
        return incoming < shown && shown - step > incoming ? shown - step : incoming;
    }
}

LedMeter::LedMeter (const Fonts& f, juce::String n) : fonts (f), name (std::move (n))
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

int LedMeter::litCount (float db)
{
    // Maps -48..0 dB onto 0..1 and clamps. At -12 dB: 36 / 48 = 0.75, which lights 12 LEDs; at
    // -1.5 dB, 15.5 rounds to 16.
    const auto fraction = juce::jlimit (0.0f, 1.0f, (db - floorDb) / -floorDb);
    return static_cast<int> (std::nearbyint (static_cast<float> (leds) * fraction));  // ties to even
}

juce::String LedMeter::levelText (float db)
{
    // The half-dB margin matches the rounding to one decimal, so the text never reads "-48.5 DB"
    // or lower.
    if (db <= floorDb - 0.5f)
        return "-INF DB";
    return juce::String (db, 1) + " DB";
}

float LedMeter::rowCentre (int row) const
{
    const auto middle = static_cast<float> (getHeight()) / 2.0f;
    // Row 0 (left) sits 5 px above the middle and row 1 (right) 4 px below.
    return row == 0 ? middle - 5.0f : middle + 4.0f;
}

void LedMeter::repaintRow (int row, int before, int after)
{
    if (before == after)
        return;
    // The LEDs that differ are the indexes from min(before, after) up to max - 1; 3 px either side
    // covers each 4 px LED. Before 3 and after 5 repaint x from 30.8 to 43.4.
    const auto x0 = firstLedX + ledSpacing * static_cast<float> (std::min (before, after)) - 3.0f;
    const auto x1 = firstLedX + ledSpacing * static_cast<float> (std::max (before, after) - 1) + 3.0f;
    const auto y = rowCentre (row);
    repaint (juce::Rectangle<float>::leftTopRightBottom (x0, y - 3.0f, x1, y + 3.0f).getSmallestIntegerContainer());
}

void LedMeter::push (float left, float right, double seconds)
{
    // The old counts and text are taken before the levels change, so the repaints cover exactly
    // what differs.
    const auto litLeft = litCount (leftDb);
    const auto litRight = litCount (rightDb);
    const auto text = levelText (shownDb);

    const auto step = fallDbPerSecond * static_cast<float> (seconds);
    leftDb = fall (leftDb, decibels (left), step);
    rightDb = fall (rightDb, decibels (right), step);
    shownDb = std::max (leftDb, rightDb);

    repaintRow (0, litLeft, litCount (leftDb));
    repaintRow (1, litRight, litCount (rightDb));
    if (levelText (shownDb) != text)
        repaint (0, getHeight() - 15, getWidth(), 13);
}

void LedMeter::paint (juce::Graphics& g)
{
    const auto& colours = palette();
    g.fillAll (colours.background);

    const auto clip = g.getClipBounds().toFloat();
    const float levels[] = { leftDb, rightDb };
    for (int row = 0; row < 2; ++row)
    {
        const auto y = rowCentre (row);
        // A row outside the clip, as after a one-row repaint, is not drawn.
        if (clip.getBottom() < y - 3.0f || clip.getY() > y + 3.0f)
            continue;
        const auto lit = litCount (levels[row]);
        for (int i = 0; i < leds; ++i)
        {
            // Only the topmost LED, when lit, takes the accent; unlit LEDs are faint text colour.
            g.setColour (i < lit ? (i == leds - 1 ? colours.accent : colours.text) : colours.text.withAlpha (0.22f));
            g.fillEllipse (juce::Rectangle<float> (ledDiameter, ledDiameter).withCentre ({ firstLedX + ledSpacing * static_cast<float> (i), y }));
        }
    }

    for (const auto& item : layout().texts)
        item.draw (g);
}

Layout LedMeter::layout() const
{
    const auto& colours = palette();
    const auto b = getLocalBounds().toFloat();
    const auto h = b.getHeight();
    Layout result;
    // The title sits at the top and the level text at the bottom; L and R are placed beside the
    // two rows.
    result.texts.push_back ({ name, fonts.get (true, 11.0f, 0.16f), { b.getX(), 2.0f, b.getWidth(), 14.0f }, juce::Justification::centred, colours.text });
    result.texts.push_back ({ levelText (shownDb), fonts.get (false, 10.0f, 0.10f), { b.getX(), b.getY() + h - 15.0f, b.getWidth(), 13.0f },
                              juce::Justification::centred, colours.textDim });
    const auto rowLabel = fonts.get (true, 7.5f, 0.0f);
    result.texts.push_back ({ "L", rowLabel, { 0.0f, h / 2.0f - 10.0f, 8.0f, 10.0f }, juce::Justification::centredLeft, colours.textDim });
    result.texts.push_back ({ "R", rowLabel, { 0.0f, h / 2.0f - 1.0f, 8.0f, 10.0f }, juce::Justification::centredLeft, colours.textDim });
    return result;
}

} // namespace spark
