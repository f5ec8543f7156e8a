#pragma once

#include "editor/SparkEditor.h"
#include "editor/WindowSize.h"
#include "tests/support/Gui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace wrtx::testing
{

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
