/*
 * Tests for the kit's keys, preset field, label fitting, lamp geometry and icons, each building a
 * widget at a fixed size and checking its callbacks, hit area, layout texts or painted pixels.
 * Mouse events are made with the support helper and passed straight to the widget's handlers, so
 * no window or desktop is involved.
 */
#include "kit/DarkKey.h"
#include "kit/Draw.h"
#include "kit/EngageKey.h"
#include "kit/FootKey.h"
#include "kit/Icon.h"
#include "kit/PresetField.h"
#include "tests/support/Gui.h"

#include <gtest/gtest.h>

namespace
{
    // A fresh fixture per test gives each widget the two font sets its constructor takes.
    class KeysTest : public ::testing::Test
    {
    protected:
        spark::Fonts fonts;
        sparkkit::KitFonts kitFonts;
    };

    // Right-button events are the menu click; the left one stands for an ordinary press.
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
}

TEST_F (KeysTest, AMenuClickOnAFootKeyOrTheEngageKeyNeverPressesIt)
{
    wrtxkit::FootKey live (kitFonts, sparkkit::Finish::Pearl, "Live", "LIVE", juce::Colours::aqua, true);
    spark::EngageKey engage (fonts);
    live.setBounds (0, 0, 88, 28);
    engage.setBounds (0, 0, 136, 40);

    int menus = 0, clicks = 0;
    live.onMenu = engage.onMenu = [&] { ++menus; };
    live.onClick = engage.onClick = [&] { ++clicks; };

    for (juce::Component* key : { static_cast<juce::Component*> (&live), static_cast<juce::Component*> (&engage) })
    {
        // A point 20 pixels in from the right edge at mid height, on the LIVE key (68, 14) and on
        // the engage key (116, 20), which lies inside its disc (x 100 to 134).
        const auto at = key->getLocalBounds().getCentre().toFloat().withX (static_cast<float> (key->getWidth()) - 20.0f);
        key->mouseDown (wrtx::testing::mouseEvent (*key, at, right));
        key->mouseUp (wrtx::testing::mouseEvent (*key, at, right));
    }
    EXPECT_EQ (menus, 2);
    EXPECT_EQ (clicks, 0);
    // The right click must not toggle the key either, even though neither onClick ran.
    EXPECT_FALSE (live.getToggleState());
}

TEST_F (KeysTest, OnlyTheEngageDiscTakesClicks)
{
    spark::EngageKey engage (fonts);
    engage.setBounds (800, 552, 136, 40);
    const auto disc = engage.disc();
    // In the 136 x 40 key the 34-pixel disc sits 3 from the top and bottom and 2 from the right
    // edge.
    EXPECT_EQ (disc, juce::Rectangle<float> (100.0f, 3.0f, 34.0f, 34.0f));
    // At the disc's centre row (y 20) the hit area reaches at least 3 but less than 5 pixels left
    // of the disc, here x 97 in and x 95 out.
    EXPECT_TRUE (engage.hitTest (juce::roundToInt (disc.getX()) - 3, 20));
    EXPECT_FALSE (engage.hitTest (juce::roundToInt (disc.getX()) - 5, 20));
    EXPECT_FALSE (engage.hitTest (60, 20));  // the word ENGAGE
    EXPECT_EQ (engage.layout().texts.front().text, "ENGAGE");
}

TEST_F (KeysTest, LabelsTooWideForTheKeyNarrowToNoLessThan72Percent)
{
    const auto size = 11.0f;
    EXPECT_FLOAT_EQ (sparkkit::Draw::fittedFont (kitFonts, "A", 76.0f, size).getHeight(), size);
    const auto squeezed = sparkkit::Draw::fittedFont (kitFonts, "LINGERING LINGERING", 76.0f, size);
    // A label far too wide stops shrinking at 0.72 of the size, 7.92 for 11.
    EXPECT_FLOAT_EQ (squeezed.getHeight(), 0.72f * size);
    const auto slightly = sparkkit::Draw::fittedFont (kitFonts, "LINGERING", 60.0f, size);
    EXPECT_LT (slightly.getHeight(), size);
    // A label only slightly too wide shrinks just enough to fit within 52.5 of the 60-wide box.
    EXPECT_LE (slightly.getStringWidthFloat ("LINGERING"), 52.5f);
}

TEST_F (KeysTest, TheLampSitsLeftAndTheLabelBesideIt)
{
    // The LIVE pill's area (88 x 28, inset): a 26-high key with a lamp zone of 23.4 at its left.
    const auto lamp = sparkkit::Draw::lampFor ({ 0.5f, 1.0f, 87.0f, 26.0f });
    EXPECT_FLOAT_EQ (lamp.diameter, 5.72f);
    EXPECT_FLOAT_EQ (lamp.centre.x, 15.45f);  // halfway between 7 and 23.9
    // The 26-high key starts at y 1, so its middle is at 14.
    EXPECT_FLOAT_EQ (lamp.centre.y, 14.0f);
    EXPECT_FLOAT_EQ (lamp.labelBox.getX(), 23.9f);
    EXPECT_FLOAT_EQ (lamp.labelBox.getWidth(), 54.5f);
    // A key too short for the rule's diameter keeps a 4-pixel lamp.
    EXPECT_FLOAT_EQ (sparkkit::Draw::lampFor ({ 0.0f, 0.0f, 60.0f, 12.0f }).diameter, 4.0f);
}

TEST_F (KeysTest, APresetFieldWithoutTagGivesTheNameTheRoom)
{
    spark::PresetField field (fonts);
    field.setBounds (304, 6, 216, 28);
    field.presetName = "Ghost / Hollow Choir";
    auto texts = field.layout().texts;
    EXPECT_EQ (texts[0].text, "GHOST / HOLLOW CHOIR");
    // With no tag the name's box is the field's 216 width less 12 and 30; the name is upper-cased.
    EXPECT_FLOAT_EQ (texts[0].area.getWidth(), 216.0f - 12.0f - 30.0f);
    field.tag = "factory";
    texts = field.layout().texts;
    EXPECT_EQ (texts[1].text, "FACTORY");
    EXPECT_FLOAT_EQ (texts[1].area.getRight(), 216.0f - 12.0f);
    // Once a tag is set it is right-aligned 12 in from the edge and the name ends before it
    // starts.
    EXPECT_LT (texts[0].area.getRight(), texts[1].area.getX());
}

TEST_F (KeysTest, ALitDarkKeyIsLightWithBlackInkWhateverTheMouse)
{
    spark::DarkKey key (fonts, "A", spark::Icon::none, "A");
    key.setBounds (0, 0, 28, 28);
    key.lit = true;
    const auto paint = [&] (bool hover, bool down)
    {
        // The image starts cleared to black, so the sampled pixel at (4, 14) shows only what the
        // key painted.
        juce::Image image (juce::Image::RGB, 28, 28, true);
        juce::Graphics g (image);
        key.paintButton (g, hover, down);
        return image.getPixelAt (4, 14);
    };
    EXPECT_EQ (paint (false, false), juce::Colour (0xfff4f4f4));
    EXPECT_EQ (paint (true, false), juce::Colour (0xfff4f4f4));
    // Only pressing changes a lit key's face, by darker (0.15); hover alone leaves it as it is.
    EXPECT_EQ (paint (true, true), juce::Colour (0xfff4f4f4).darker (0.15f));
    EXPECT_EQ (key.layout().texts.front().colour, juce::Colour (0xff000000));
}

TEST_F (KeysTest, EveryIconDrawsInsideItsBoxAndNoneDrawsNothing)
{
    for (int icon = 0; icon <= 9; ++icon)
    {
        SCOPED_TRACE (icon);
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        // Each icon value from 0 to 9 is drawn into the 18 x 18 box at (11, 11).
        spark::drawIcon (g, static_cast<spark::Icon> (icon), { 11.0f, 11.0f, 18.0f, 18.0f }, juce::Colours::white);
        int inside = 0, outside = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    (x >= 10 && x < 30 && y >= 10 && y < 30 ? inside : outside) += 1;
        EXPECT_EQ (outside, 0);
        // Value 0 may leave at most 20 pixels lit; each other icon needs more than 20.
        EXPECT_EQ (inside > 20, icon != 0);
    }
}
