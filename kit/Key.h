#pragma once

#include "kit/KitFonts.h"
#include "kit/KitTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sparkkit
{

/** The kit's pearl pill key; "on" is the button's toggle state, lit in the accent. */
class Key : public juce::Button
{
public:
    Key (const KitFonts& fonts, Finish finish, juce::String text, juce::Colour accent, bool led);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    const bool led;

protected:
    const KitFonts& fonts;
    const Finish finish;
    const juce::Colour accent;
};

} // namespace sparkkit
