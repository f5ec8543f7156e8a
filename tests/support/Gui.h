#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace wrtx::testing
{

/** A mouse event on `component` at `position` with `mods`; each call gets its own time, as real
    events do (the slider ignores a wheel event with the time of the one before). */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods, int clicks = 1)
{
    static juce::int64 milliseconds = 1000000;
    const juce::Time when (milliseconds += 10);
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
             &component, &component, when, position, when, clicks, false };
}

} // namespace wrtx::testing
