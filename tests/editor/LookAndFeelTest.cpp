/*
 * Checks the editor's look-and-feel through its public sizing and drawing calls. It covers
 * popup-menu metrics at several values of its scale field, the tick dot's colour read back from an
 * offscreen image, the two-part tooltip layout and where tooltips land in a window, and which
 * buttons count as primary. gtest builds a new fixture for each test, so only the loop inside a
 * test reuses one LookAndFeel, and each case sets scale before measuring.
 */
#include "editor/LookAndFeel.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>

namespace
{
    class LookAndFeelTest : public ::testing::Test
    {
    protected:
        spark::LookAndFeel look { spark::Fonts() };
    };
}

TEST_F (LookAndFeelTest, MenusGrowWithTheEditorsScale)
{
    // Expected values follow scale k from a base of 28, 15, 6 and 9. For example, at 1.5 the row
    // is 42 and the font 22.5, and the separator's 13.5 rounds to 14. At 0.75 the separator is
    // 6.75, which rounds to 7.
    struct Case { float k; int rowHeight; float fontHeight; int border; int separator; };
    // At 0.75 the border is 4.5, which rounds to even.
    const Case cases[] = { { 1.5f, 42, 22.5f, 9, 14 }, { 0.75f, 21, 11.25f, 4, 7 }, { 1.0f, 28, 15.0f, 6, 9 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.k);
        look.scale = c.k;
        int width = 0, height = 0;
        look.getIdealPopupMenuItemSize ("Ghost / Hollow Choir", false, 24, width, height);
        EXPECT_EQ (height, c.rowHeight);
        // Only a lower bound is set, because the text's measured width depends on the font; at k =
        // 1.5 it must exceed 105.
        EXPECT_GT (width, juce::roundToInt (70.0f * c.k));
        EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), c.fontHeight);
        EXPECT_EQ (look.getPopupMenuBorderSize(), c.border);
        // A separator ignores the text and the standard height: its width comes back as 50 at
        // every scale, and only its height grows.
        look.getIdealPopupMenuItemSize ("", true, 24, width, height);
        EXPECT_EQ (width, 50);
        EXPECT_EQ (height, c.separator);
        // A section header asks with a negative height; the framework then adds half again.
        look.getIdealPopupMenuItemSize ("MIDI", false, -1, width, height);
        // At k = 1.5 this is 16 × 1.5 = 24, and the framework's added half makes 36, matching 24 ×
        // 1.5 within a pixel.
        EXPECT_EQ (height, juce::roundToInt (16.0f * c.k));
        EXPECT_NEAR (height * 1.5, 24.0 * static_cast<double> (c.k), 1.0);
    }
}

TEST_F (LookAndFeelTest, TickedRowsShowADotThatContrastsWithTheRow)
{
    // Draws one ticked, non-separator row 28 high into a cleared RGB image and reads one pixel
    // back, so the check sees the colour actually painted.
    const auto dotColour = [&] (bool highlighted, bool active)
    {
        juce::Image image (juce::Image::RGB, 200, 28, true);
        juce::Graphics g (image);
        look.drawPopupMenuItem (g, { 0, 0, 200, 28 }, false, active, highlighted, true, false, "Ghost", "", nullptr, nullptr);
        return image.getPixelAt (3 + 11, 14);  // the middle of the tick column
    };
    look.scale = 1.0f;
    // Highlighted, the dot takes the text-on-light colour; on a plain active row it takes the
    // accent.
    EXPECT_EQ (dotColour (true, true), spark::palette().textOnLight);
    EXPECT_EQ (dotColour (false, true), spark::palette().accent);
}

TEST_F (LookAndFeelTest, TooltipsSplitIntoATitleAndABodyAndStayInTheWindow)
{
    // The first newline splits the title from the body. The test asks for at least two lines
    // because the body may wrap within the 320-pixel width.
    const auto layout = look.tooltipLayout ("HAUNT\nThe backwards swell that rises into every phrase and stops on it.");
    ASSERT_GE (layout.getNumLines(), 2);
    EXPECT_LE (layout.getWidth(), 320.0f);
    const auto& title = layout.getLine (0);
    ASSERT_GT (title.runs.size(), 0);
    // Either a bold flag or a typeface style naming Bold is accepted, since a font can carry
    // boldness either way.
    EXPECT_TRUE (title.runs[0]->font.isBold() || title.runs[0]->font.getTypefaceStyle().contains ("Bold"));
    EXPECT_EQ (title.runs[0]->colour, spark::palette().text);
    // The body colour is read from the last run of the last line, so wrapping cannot move the
    // check onto title text.
    const auto& body = *layout.getLine (layout.getNumLines() - 1).runs.getLast();
    EXPECT_EQ (body.colour, spark::palette().textDim);

    const juce::Rectangle<int> window (0, 0, 960, 600);
    const auto text = "LIVE\nOff: the swell comes before every phrase.";
    // Near the lower-right corner the tip sits up and to the left of the mouse, its right edge 12
    // and its bottom 6 pixels short of the point.
    const auto lowerRight = look.getTooltipBounds (text, { 900, 560 }, window);
    EXPECT_EQ (lowerRight.getRight(), 900 - 12);
    EXPECT_EQ (lowerRight.getBottom(), 560 - 6);
    const auto upperLeft = look.getTooltipBounds (text, { 10, 10 }, window);
    // Near the upper-left corner it goes below and to the right instead: a mouse at 10, 10 puts
    // the tip at 34, 16.
    EXPECT_EQ (upperLeft.getPosition(), juce::Point<int> (34, 16));
    // Even with the mouse outside a window too small for the text, the bounds must stay inside
    // that window.
    const auto cramped = look.getTooltipBounds (text, { 481, 301 }, { 0, 0, 120, 40 });
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 120, 40).contains (cramped));
}

TEST_F (LookAndFeelTest, OkAndSaveButtonsAreLightAndOthersDark)
{
    juce::TextButton ok ("OK"), save ("Save"), cancel ("Cancel"), chosen ("Chosen");
    chosen.setToggleState (true, juce::dontSendNotification);
    juce::TextButton named ("Go");
    named.setComponentID ("primary");
    // A button is primary when its text is OK or Save, when it is toggled on, or when its
    // component ID is primary; Cancel meets none of these.
    EXPECT_TRUE (spark::LookAndFeel::isPrimary (ok));
    EXPECT_TRUE (spark::LookAndFeel::isPrimary (save));
    EXPECT_TRUE (spark::LookAndFeel::isPrimary (chosen));
    EXPECT_TRUE (spark::LookAndFeel::isPrimary (named));
    EXPECT_FALSE (spark::LookAndFeel::isPrimary (cancel));

    // Only one background pixel inside the button is checked: the text colour for a primary button
    // and the surface colour for any other.
    for (auto* button : { &ok, &cancel })
    {
        button->setSize (80, 30);
        juce::Image image (juce::Image::RGB, 80, 30, true);
        juce::Graphics g (image);
        look.drawButtonBackground (g, *button, {}, false, false);
        EXPECT_EQ (image.getPixelAt (10, 15), button == &ok ? spark::palette().text : spark::palette().surface);
    }
}
