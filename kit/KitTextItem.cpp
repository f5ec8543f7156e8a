/*
 * Draws a kit text in its box: when the halo is on, first the halo copies in the halo colour, then
 * the text in its own colour on top.
 */
#include "kit/KitTextItem.h"

namespace sparkkit
{

void TextItem::draw (juce::Graphics& g) const
{
    g.setFont (font);
    if (halo)
    {
        // The fifth offset reaches further down than the others, so the halo is heaviest below the
        // text.
        static constexpr float haloOffsets[][2] = { { 0.0f, 1.0f }, { 1.0f, 0.0f }, { -1.0f, 0.0f }, { 0.0f, -1.0f }, { 0.0f, 1.6f } };
        g.setColour (haloColour);
        for (const auto& offset : haloOffsets)
            g.drawText (text, area.translated (offset[0], offset[1]), justification, false);
    }
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

} // namespace sparkkit
