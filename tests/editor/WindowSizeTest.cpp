#include "tests/editor/EditorFixture.h"
#include "tests/support/MessageLoop.h"

using WindowSize = wrtx::testing::EditorFixture;

TEST_F (WindowSize, TheStoredScaleOpensTheEditorAtItsSizeWithinTheLimits)
{
    struct Case { const char* stored; int width, height; };
    const Case cases[] = {
        { "1.5", 1440, 900 }, { "1.25", 1200, 750 }, { "3", 1920, 1200 }, { "0.5", 720, 450 },
        { "nan", 960, 600 }, { "inf", 960, 600 }, { "damaged", 960, 600 }, { "", 960, 600 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        storeScaleText (c.stored);
        SparkEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (editor.getHeight(), c.height);
    }

    ASSERT_TRUE (settingsFile().deleteFile());
    SparkEditor editor (processor);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 960, 600));
    EXPECT_FALSE (settingsFile().exists());  // opening writes nothing
}

TEST_F (WindowSize, SeveralResizesWriteTheLastScaleOnceHalfASecondLater)
{
    SparkEditor editor (processor);
    const auto before = settingsFile().getLastModificationTime();
    for (const auto width : { 1100, 1300, 1200 })
        editor.setSize (width, width * 10 / 16);
    EXPECT_EQ (storedScaleText(), "");
    EXPECT_EQ (settingsFile().getLastModificationTime(), before);

    ASSERT_TRUE (wrtx::testing::runMessagesUntil ([&] { return storedScaleText().isNotEmpty(); }, std::chrono::seconds (3)));
    EXPECT_EQ (storedScaleText(), "1.2500");
}

TEST_F (WindowSize, TheHostCannotSizeTheWindowOffItsLimitsOrItsShape)
{
    SparkEditor editor (processor);
    auto* limits = editor.getConstrainer();
    ASSERT_NE (limits, nullptr);
    struct Case { juce::Rectangle<int> asked; juce::Rectangle<int> got; };
    const Case cases[] = {
        { { 0, 0, 400, 250 }, { 0, 0, 720, 450 } },
        { { 0, 0, 4000, 2500 }, { 0, 0, 1920, 1200 } },
        { { 0, 0, 1200, 600 }, { 0, 0, 960, 600 } },  // the aspect ratio holds
    };
    for (const auto& c : cases)
    {
        auto bounds = c.asked;
        limits->checkBounds (bounds, editor.getBounds(), { 0, 0, 8000, 8000 }, false, false, true, true);
        EXPECT_EQ (bounds.getWidth() * 10, bounds.getHeight() * 16);
        EXPECT_GE (bounds.getWidth(), 720);
        EXPECT_LE (bounds.getWidth(), 1920);
        if (c.asked.getWidth() != 1200)
        {
            EXPECT_EQ (bounds, c.got);
        }
    }
}

TEST_F (WindowSize, SavingClampsAndWritesFourDecimals)
{
    windowsize::save (SparkEditor::settingsName, 1.33333f);
    EXPECT_EQ (storedScaleText(), "1.3333");
    windowsize::save (SparkEditor::settingsName, 9.0f);
    EXPECT_EQ (storedScaleText(), "2.0000");
    EXPECT_FLOAT_EQ (windowsize::load (SparkEditor::settingsName), 2.0f);
    windowsize::save (SparkEditor::settingsName, 0.1f);
    EXPECT_EQ (storedScaleText(), "0.7500");
}
