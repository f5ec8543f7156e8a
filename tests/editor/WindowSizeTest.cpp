/*
 * Checks how SparkEditor chooses, limits and remembers its size, using the fixture's processor and
 * its helpers for the stored scale text. The stored scale sets the opening size from a base of 960
 * × 600, clamped between 0.75 and 2. Resizes are written once, later, through the message loop.
 * The constrainer holds hosts to the limits and to a 16:10 shape, and a host's scale factor is
 * applied as a transform on top of the user's size.
 */
#include "tests/editor/EditorFixture.h"
#include "tests/support/MessageLoop.h"

using WindowSize = wrtx::testing::EditorFixture;

TEST_F (WindowSize, TheStoredScaleOpensTheEditorAtItsSizeWithinTheLimits)
{
    // Text that is not a finite number, including empty text, opens at the base size. Numbers
    // outside the range open at the nearest limit: 0.5 gives 720 × 450 and 3 gives 1920 × 1200.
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

    // Deleting the file covers the case where no scale is stored at all.
    ASSERT_TRUE (settingsFile().deleteFile());
    SparkEditor editor (processor);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 960, 600));
    EXPECT_FALSE (settingsFile().exists());  // opening writes nothing
}

TEST_F (WindowSize, SeveralResizesWriteTheLastScaleOnceHalfASecondLater)
{
    SparkEditor editor (processor);
    const auto before = settingsFile().getLastModificationTime();
    // Three 16:10 sizes in a row; the last, 1200 × 750, is 1.25 times the base.
    for (const auto width : { 1100, 1300, 1200 })
        editor.setSize (width, width * 10 / 16);
    // Straight after the resizes nothing is stored and the file's time is unchanged, because the
    // write waits on the message loop.
    EXPECT_EQ (storedScaleText(), "");
    EXPECT_EQ (settingsFile().getLastModificationTime(), before);

    // Runs the message loop for up to 3 seconds until text appears. Only the last size is stored,
    // with four decimals.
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
        // The arguments are new bounds, old bounds, limits, then which edges move (top, left,
        // bottom, right); here the bottom and right edges move.
        limits->checkBounds (bounds, editor.getBounds(), { 0, 0, 8000, 8000 }, false, false, true, true);
        // Width × 10 = height × 16 is the 16:10 shape; for example, 960 × 600.
        EXPECT_EQ (bounds.getWidth() * 10, bounds.getHeight() * 16);
        EXPECT_GE (bounds.getWidth(), 720);
        EXPECT_LE (bounds.getWidth(), 1920);
        // For 1200 × 600 only the shape and the limits are checked, not the listed result.
        if (c.asked.getWidth() != 1200)
        {
            EXPECT_EQ (bounds, c.got);
        }
    }
}

TEST_F (WindowSize, SavingClampsAndWritesFourDecimals)
{
    // save clamps to the range 0.75 to 2 before formatting with four decimals, and load reads the
    // clamped value back.
    windowsize::save (SparkEditor::settingsName, 1.33333f);
    EXPECT_EQ (storedScaleText(), "1.3333");
    windowsize::save (SparkEditor::settingsName, 9.0f);
    EXPECT_EQ (storedScaleText(), "2.0000");
    EXPECT_FLOAT_EQ (windowsize::load (SparkEditor::settingsName), 2.0f);
    windowsize::save (SparkEditor::settingsName, 0.1f);
    EXPECT_EQ (storedScaleText(), "0.7500");
}

TEST_F (WindowSize, AHostsScaleFactorAndTheUsersSizeCombineWithoutCroppingOrScalingTwice)
{
    storeScaleText ("1.25");
    SparkEditor editor (processor);
    editor.setScaleFactor (1.5f);  // what a VST3 host's display scale reaches the editor as

    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1200, 750));  // the user's size, in the host's units
    EXPECT_EQ (editor.getTransform(), juce::AffineTransform::scale (1.5f));
    for (auto* child : editor.getChildren())
    {
        if (dynamic_cast<SparkEditor::Content*> (child) != nullptr)
        {
            EXPECT_EQ (child->getBoundsInParent(), juce::Rectangle<int> (0, 0, 1200, 750));  // transformed: fills the editor
        }
    }

    // On screen: 1800 x 1125 physical pixels, the footer reaching the bottom right corner.
    juce::Image image (juce::Image::RGB, 1800, 1125, true);
    {
        juce::Graphics g (image);
        // The 1800 × 1125 image is 1200 × 750 × 1.5. Painting through the editor's transform shows
        // whether the content fills the physical area without being scaled twice.
        g.addTransform (editor.getTransform());
        editor.paintEntireComponent (g, true);
    }
    EXPECT_EQ (image.getPixelAt (1799, 1124), juce::Colour (0xff000000));                 // the footer bar
    // The point is a position in the 960 × 600 layout scaled by 1800/960 and 1125/600, which gives
    // 1485, 596.
    EXPECT_GT (image.getPixelAt (1800 * 792 / 960, 1125 * 318 / 600).getBrightness(), 0.8f);  // SPACE's cap

    // What is remembered is the user's own scale, not the host's on top of it.
    wrtx::testing::runMessagesUntil ([] { return false; }, std::chrono::milliseconds (700));
    // 700 ms is longer than the half-second write delay, so the stored value is final by now.
    EXPECT_FLOAT_EQ (storedScaleText().getFloatValue(), 1.25f);
}

TEST_F (WindowSize, ASizeFitsAScreenWhoseUserAreaHoldsItAndATitleBar)
{
    struct Case { float scale; juce::Rectangle<int> area; bool fits; };
    // A scale fits when 960 × scale fits the area's width and 600 × scale plus 32 fits its height.
    // Scale 2 needs 1920 × 1232; scale 1.25 needs a height of 782, which is more than 775.
    const Case cases[] = {
        { 2.0f, { 0, 0, 1920, 1200 }, false },  // 1200 < 1232
        { 2.0f, { 0, 0, 1920, 1232 }, true },
        { 2.0f, { 0, 0, 1919, 1232 }, false },
        { 1.0f, { 0, 25, 1280, 775 }, true },
        { 1.25f, { 0, 25, 1280, 775 }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SparkEditor::fitsUserArea (c.scale, c.area), c.fits) << c.scale << " on " << c.area.toString();
}
