/*
 * Places a knob's texts around its dial from the dial's centre and diameter, using the cap radius
 * from KnobGeometry so the value fits inside the cap. Each non-empty text yields one item, all
 * uppercased with a halo: dark ones off the dial, light ones on the cap. Colours follow the State,
 * so the layout must be rebuilt whenever the state or the texts change.
 */
#include "kit/KnobLayout.h"

#include "kit/Inks.h"
#include "kit/KnobGeometry.h"

#include <algorithm>

namespace sparkkit
{

namespace
{
    const auto darkHalo = juce::Colours::black.withAlpha (0.42f);
    // The value sits on the light cap: its halo is light too.
    const auto capHalo = juce::Colours::white.withAlpha (0.35f);

    TextItem item (juce::String text, juce::Font font, juce::Rectangle<float> area, juce::Justification justification,
                   juce::Colour colour, juce::Colour halo)
    {
        // The halo flag is always set here, so every knob text is drawn with its halo.
        return { text.toUpperCase(), font, area, justification, colour, true, halo };
    }
}

Layout knobLayout (const KitFonts& fonts, Finish finish, KnobSize size, juce::Point<float> centre, float diameter,
                   const KnobTexts& texts, const State& state, juce::Colour accent, juce::Colour insideInk)
{
    const auto large = size == KnobSize::Large;
    const auto cx = centre.x;
    const auto cy = centre.y;
    const auto r = diameter / 2.0f;
    const auto capRadius = KnobGeometry::make (finish, diameter, size).capRadius;
    const auto& ink = inks();

    Layout layout;

    if (texts.name.isNotEmpty())
    {
        const auto fontSize = large ? 12.5f : 11.0f;
        // The box spans the dial plus 40 px on either side, the same width boundsFor gives the
        // large and medium knob.
        layout.texts.push_back (item (texts.name, fonts.get (true, fontSize, 0.18f),
                                      { cx - r - 40.0f, cy - r - (large ? 26.0f : 21.0f), diameter + 80.0f, fontSize + 4.0f },
                                      juce::Justification::centred, state.disabled ? ink.off : ink.main, darkHalo));
    }

    if (texts.value.isNotEmpty())
    {
        // The value splits at its first space, so "-12.0 dB" gives the number "-12.0" and the unit
        // "dB"; with no space the whole text is the number and there is no unit.
        const auto number = texts.value.upToFirstOccurrenceOf (" ", false, false).toUpperCase();
        const auto unit = texts.value.fromFirstOccurrenceOf (" ", false, false);

        // The number's size starts as a fraction of the cap radius and shrinks to fit the limit,
        // but never below 55%. Large with cap radius 65: k 26 and limit 84.5; a 130 px wide number
        // scales k by 0.65 to 16.9.
        auto k = (large ? 0.4f : 0.56f) * capRadius;
        const auto limit = (large ? 1.3f : 1.4f) * capRadius;
        const auto width = fonts.get (true, k, 0.0f).getStringWidthFloat (number);
        if (width > limit)
            k *= std::max (limit / width, 0.55f);
        // With a unit, the number box runs from 0.75k above the centre to 0.45k below, which is
        // where the unit's box begins; without one it is centred, 0.6k each way.
        const auto f = unit.isNotEmpty() ? 0.75f : 0.6f;

        // While pressed, the number takes a darker accent; disabled wins over pressed.
        const auto numberColour = state.disabled ? ink.off : state.down ? accent.darker (0.45f) : insideInk;
        layout.texts.push_back (item (number, fonts.get (true, k, 0.0f),
                                      { cx - 0.9f * capRadius, cy - f * k, 1.8f * capRadius, 1.2f * k },
                                      juce::Justification::centred, numberColour, capHalo));
        if (unit.isNotEmpty())
            layout.texts.push_back (item (unit, fonts.get (true, large ? 10.0f : 8.0f, 0.16f),
                                          { cx - 0.8f * capRadius, cy + 0.45f * k, 1.6f * capRadius, 12.0f },
                                          juce::Justification::centred, numberColour.withMultipliedAlpha (0.75f), capHalo));
    }

    if (texts.hint.isNotEmpty())
        layout.texts.push_back (item (texts.hint, fonts.get (false, large ? 10.5f : 9.5f, 0.14f),
                                      { cx - r - 40.0f, cy + r + (large ? 6.0f : 3.0f), diameter + 80.0f, large ? 14.0f : 12.0f },
                                      juce::Justification::centred, ink.quiet, darkHalo));

    if (texts.minLabel.isNotEmpty() || texts.maxLabel.isNotEmpty())
    {
        const auto font = fonts.get (false, large ? 9.5f : 8.5f, 0.10f);
        // Both range labels are 12 px tall and centred 0.86r below the dial's centre, on either
        // side of the arc's lower ends.
        const auto y = cy + 0.86f * r - 6.0f;
        const auto inset = 0.7f * r + 6.0f;
        // The min label's box ends at the inset and is right-aligned, while the max label starts
        // at the inset and is left-aligned, so both grow away from the dial.
        if (texts.minLabel.isNotEmpty())
            layout.texts.push_back (item (texts.minLabel, font, { cx - inset - 56.0f, y, 56.0f, 12.0f },
                                          juce::Justification::centredRight, ink.quiet, darkHalo));
        if (texts.maxLabel.isNotEmpty())
            layout.texts.push_back (item (texts.maxLabel, font, { cx + inset, y, 56.0f, 12.0f },
                                          juce::Justification::centredLeft, ink.quiet, darkHalo));
    }

    return layout;
}

} // namespace sparkkit
