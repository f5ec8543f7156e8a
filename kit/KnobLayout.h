#pragma once

#include "kit/KitFonts.h"
#include "kit/KitTextItem.h"
#include "kit/KitTypes.h"

namespace sparkkit
{

/** The texts of a large or medium knob around and on its dial (centre and diameter in the knob's
    own coordinates): the name above, the value on the cap, the hint below, the range labels at the
    ends of the arc. */
Layout knobLayout (const KitFonts& fonts, Finish finish, KnobSize size, juce::Point<float> centre, float diameter,
                   const KnobTexts& texts, const State& state, juce::Colour accent, juce::Colour insideInk);

} // namespace sparkkit
