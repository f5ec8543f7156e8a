#pragma once

#include "editor/SparkEditor.h"
#include "editor/WindowSize.h"
#include "tests/support/Gui.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace wrtx::testing
{

/** The editor's control of that name and kind (a test fails with the name when there is none). */
template <typename Control>
Control& controlOf (const SparkEditor& editor, const juce::String& name)
{
    if (auto* control = editor.control<Control> (name))
        return *control;
    throw std::runtime_error ("the editor has no control \"" + name.toStdString() + "\" of that kind");
}

/** The knob of a parameter, found by the name it shows. */
inline wrtxkit::KitKnob& knobOf (const SparkEditor& editor, const juce::String& parameterID)
{
    for (const auto& place : editorlayout::knobs)
        if (parameterID == place.id)
            return controlOf<wrtxkit::KitKnob> (editor, place.name());
    throw std::runtime_error ("no knob for " + parameterID.toStdString());
}

/** Clicks a button as the mouse does: the click arrives through the message loop. */
inline void click (juce::Button& button)
{
    auto clicked = false;
    const auto action = button.onClick;
    button.onClick = [&clicked, action]
    {
        clicked = true;
        if (action)
            action();
    };
    button.triggerClick();
    runMessagesUntil ([&] { return clicked; });
    button.onClick = action;
}

/** A processor, with the home folder moved to a fresh temporary one so that the
    window-size file the editor reads and writes is the test's own. */
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = juce::File::createTempFile ("home");
        ASSERT_TRUE (home.createDirectory());
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override { home.deleteRecursively(); }

    juce::File settingsFile() const { return windowsize::options (SparkEditor::settingsName).getDefaultFile(); }

    void storeScaleText (const juce::String& text) const
    {
        juce::PropertiesFile file (windowsize::options (SparkEditor::settingsName));
        file.setValue ("windowScale", text);
        ASSERT_TRUE (file.saveIfNeeded());
    }

    juce::String storedScaleText() const
    {
        const juce::PropertiesFile file (windowsize::options (SparkEditor::settingsName));
        return file.getValue ("windowScale");
    }

    juce::File home;
    WRTXProcessor processor;
};

} // namespace wrtx::testing
