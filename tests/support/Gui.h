#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace wrtx::testing
{

/** The framework's GUI side, made once for the whole test program (components need it; no
    display is needed) and shut down after the last test, so that the framework's leak checks
    still see every object of the tests go. */
inline void ensureGui()
{
    struct Gui : ::testing::Environment
    {
        Gui() : initialiser (std::make_unique<juce::ScopedJuceInitialiser_GUI>()) {}
        void TearDown() override { initialiser.reset(); }
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
    };
    static const auto* gui = ::testing::AddGlobalTestEnvironment (new Gui());
    (void) gui;
}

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
