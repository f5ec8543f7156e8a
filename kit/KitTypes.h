#pragma once

#include <juce_core/juce_core.h>

namespace sparkkit
{

enum class KnobSize
{
    Large = 0,
    Medium = 1,
    Small = 2
};

/** The body recipe of knobs and keys; the product uses the pearl one alone. */
enum class Finish
{
    Pearl = 4
};

/** What a painter needs to know of a control's interaction, in this order. */
struct State
{
    bool hover = false;     // mouse over or dragging, and the press was not a menu click
    bool down = false;      // button down, and not a menu click
    bool disabled = false;
    bool focus = false;     // keyboard focus while the mouse is elsewhere
    bool learning = false;  // the target of MIDI learn
};

/** A knob's texts; empty ones are not laid out. */
struct KnobTexts
{
    juce::String name, value, hint, minLabel, maxLabel;
};

} // namespace sparkkit
