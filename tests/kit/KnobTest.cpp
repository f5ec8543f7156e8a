/*
 * Tests for the kit's knob: its placement in the editor, the stroke sizes the geometry derives
 * from a diameter, which points take the mouse, menu clicks versus drags, how value texts are
 * split and fitted inside the cap, and how often the painter rebuilds its cached dial. Most
 * expectations are exact numbers, so each test fixes a finish, a size, a centre and a diameter and
 * compares what the kit computes from them.
 */
#include "kit/KitKnob.h"
#include "kit/KnobGeometry.h"
#include "kit/KnobLayout.h"
#include "tests/support/Gui.h"

#include <gtest/gtest.h>

using sparkkit::KnobSize;
using sparkkit::Finish;

namespace
{
    // One knob as the editor places it: the dial centre and diameter it is given, and the
    // component bounds and cap radius the kit must derive from them.
    struct Placed
    {
        KnobSize size;
        juce::Point<float> centre;
        float diameter;
        juce::Rectangle<int> bounds;
        // 21.646 is rounded, hence the 0.001 tolerance in the test that reads it.
        float capRadius;
    };

    // The editor's five knobs.
    const Placed editorKnobs[] = {
        { KnobSize::Large, { 168.0f, 318.0f }, 150.0f, { 53, 215, 230, 224 }, 60.9375f },
        { KnobSize::Large, { 792.0f, 318.0f }, 150.0f, { 677, 215, 230, 224 }, 60.9375f },
        { KnobSize::Medium, { 168.0f, 484.0f }, 56.0f, { 100, 433, 136, 101 }, 21.646f },
        { KnobSize::Medium, { 792.0f, 484.0f }, 56.0f, { 724, 433, 136, 101 }, 21.646f },
        { KnobSize::Small, { 178.0f, 572.0f }, 22.0f, { 147, 545, 62, 55 }, 6.5f },
    };

    class KnobTest : public ::testing::Test
    {
    protected:
        sparkkit::KitFonts fonts;
    };
}

TEST_F (KnobTest, EditorKnobsSitWhereTheDesignPutsThemWithTheirCapRadii)
{
    for (const auto& k : editorKnobs)
    {
        SCOPED_TRACE (k.diameter);
        const wrtxkit::KitKnob knob (fonts, Finish::Pearl, k.size, "Knob", juce::Colours::aqua, k.centre, k.diameter);
        EXPECT_EQ (knob.getBounds(), k.bounds);
        // The bounds' origin plus the knob's own dialCentre must land back on the centre it was
        // given.
        EXPECT_EQ (knob.getBounds().getPosition().toFloat() + knob.dialCentre(), k.centre);
        EXPECT_NEAR (sparkkit::KnobGeometry::make (Finish::Pearl, k.diameter, k.size).capRadius, k.capRadius, 0.001f);
    }
}

TEST_F (KnobTest, GeometryThickensStrokesOnSmallDials)
{
    const auto large = sparkkit::KnobGeometry::make (Finish::Pearl, 160.0f, KnobSize::Large);
    EXPECT_FLOAT_EQ (large.arcWidth, 4.0f);
    EXPECT_FLOAT_EQ (large.glowWidth, 8.0f);
    // 80 is half the 160 diameter and 2 half the 4-wide arc.
    EXPECT_FLOAT_EQ (large.arcRadius, 80.0f - 2.0f - 3.0f);
    const auto small = sparkkit::KnobGeometry::make (Finish::Pearl, 22.0f, KnobSize::Small);
    EXPECT_FLOAT_EQ (small.arcWidth, 2.0f);  // never thinner than 2
    // A small dial gets no glow at all.
    EXPECT_FLOAT_EQ (small.glowWidth, 0.0f);
    EXPECT_FLOAT_EQ (small.shadowReach, 3.0f);
    EXPECT_FLOAT_EQ (small.pointerWidth, 1.5f);
}

TEST_F (KnobTest, OnlyTheDialTakesTheMouse)
{
    wrtxkit::KitKnob knob (fonts, Finish::Pearl, KnobSize::Large, "Haunt", juce::Colours::aqua, { 168.0f, 318.0f }, 150.0f);
    const auto c = knob.dialCentre();
    // 75 is the 150 dial's radius: the hit area reaches 3 pixels past the dial's edge but not 5,
    // to the right and above alike.
    EXPECT_TRUE (knob.hitTest (juce::roundToInt (c.x + 75.0f + 3.0f), juce::roundToInt (c.y)));
    EXPECT_FALSE (knob.hitTest (juce::roundToInt (c.x + 75.0f + 5.0f), juce::roundToInt (c.y)));
    EXPECT_TRUE (knob.hitTest (juce::roundToInt (c.x), juce::roundToInt (c.y - 75.0f - 3.0f)));
    // y 2 is near the top of the bounds, above the dial.
    EXPECT_FALSE (knob.hitTest (juce::roundToInt (c.x), 2));  // the name above the dial
}

TEST_F (KnobTest, AMenuClickCallsTheMenuOnceAndNeverMovesTheKnob)
{
    wrtxkit::KitKnob knob (fonts, Finish::Pearl, KnobSize::Large, "Haunt", juce::Colours::aqua, { 168.0f, 318.0f }, 150.0f);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5);
    int menus = 0;
    knob.onMenu = [&] { ++menus; };

    const auto c = knob.dialCentre();
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    knob.mouseDown (wrtx::testing::mouseEvent (knob, c, right));
    // A right-button press must not enter the pressed state.
    EXPECT_FALSE (knob.state().down);
    for (int step = 1; step <= 10; ++step)
        knob.mouseDrag (wrtx::testing::mouseEvent (knob, c.translated (0.0f, -20.0f * static_cast<float> (step)), right));
    knob.mouseUp (wrtx::testing::mouseEvent (knob, c.translated (0.0f, -200.0f), right));
    EXPECT_EQ (menus, 1);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);

    // Control with the left button is the same menu click on a Mac; an ordinary drag moves it.
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    knob.mouseDown (wrtx::testing::mouseEvent (knob, c, left));
    knob.mouseDrag (wrtx::testing::mouseEvent (knob, c.translated (0.0f, -100.0f), left));
    knob.mouseUp (wrtx::testing::mouseEvent (knob, c.translated (0.0f, -100.0f), left));
    // A 100-pixel left drag upward raises the value from 0.5 and calls no menu.
    EXPECT_GT (knob.getValue(), 0.5);
    EXPECT_EQ (menus, 1);
}

TEST_F (KnobTest, ValueTextsSplitIntoNumberAndUnitAndShrinkToFitTheCap)
{
    // (115, 103) is the dial centre inside the large knob's 230 x 224 bounds.
    const juce::Point<float> centre (115.0f, 103.0f);
    const auto capRadius = sparkkit::KnobGeometry::make (Finish::Pearl, 150.0f, KnobSize::Large).capRadius;
    const auto ink = juce::Colour (0xff1d1f24);
    const auto lay = [&] (const char* value, const char* minLabel, const char* maxLabel)
    {
        // The texts are name, value, an empty hint, then the minimum and maximum labels.
        sparkkit::KnobTexts texts { "Haunt", value, "", minLabel, maxLabel };
        return sparkkit::knobLayout (fonts, Finish::Pearl, KnobSize::Large, centre, 150.0f, texts, {}, juce::Colours::aqua, ink).texts;
    };

    const auto withUnit = lay ("50 %", "", "");
    ASSERT_EQ (withUnit.size(), 3u);  // name, number, unit; no hint, no range labels
    EXPECT_EQ (withUnit[1].text, "50");
    EXPECT_EQ (withUnit[2].text, "%");
    const auto k = 0.4f * capRadius;
    // The number's height is 0.4 of the cap radius: 0.4 x 60.9375 = 24.375.
    EXPECT_FLOAT_EQ (withUnit[1].font.getHeight(), k);
    // Its top sits 0.75 of that height above the centre, 103 - 18.28 = 84.72.
    EXPECT_FLOAT_EQ (withUnit[1].area.getY(), centre.y - 0.75f * k);

    const auto bare = lay ("OFF", "OFF", "");
    ASSERT_EQ (bare.size(), 3u);  // name, number, the one range label that is set
    // A value with no unit stays one text, its top 0.6 of its own height above the centre.
    EXPECT_FLOAT_EQ (bare[1].area.getY(), centre.y - 0.6f * bare[1].font.getHeight());
    // The minimum label, the only range label given, is right-justified.
    EXPECT_EQ (bare[2].justification, juce::Justification::centredRight);

    const auto wide = lay ("123456789012345", "", "");
    EXPECT_LT (wide[1].font.getHeight(), k);
    // A number too wide for the cap shrinks, but not below 0.55 of the normal height, about 13.4
    // here.
    EXPECT_GE (wide[1].font.getHeight(), 0.55f * k - 0.001f);
}

TEST_F (KnobTest, TheSmallKnobLaysOutItsNameAboveAndItsValueBelow)
{
    wrtxkit::KitKnob knob (fonts, Finish::Pearl, KnobSize::Small, "Mix", juce::Colours::aqua, { 178.0f, 572.0f }, 22.0f);
    knob.setRange (0.0, 1.0);
    knob.setValue (1.0);
    knob.valueText = [] (double v) { return juce::String (juce::roundToInt (v * 100.0)) + " %"; };
    const auto texts = knob.layout().texts;
    ASSERT_EQ (texts.size(), 2u);
    EXPECT_EQ (texts[0].text, "MIX");
    // The name's 80 x 14 box is centred on the dial's x 31 and starts at y 1: 15 above the dial's
    // top edge, which lies 11 (the 22 dial's radius) above its centre at 27.
    EXPECT_EQ (texts[0].area, juce::Rectangle<float> (31.0f - 40.0f, 27.0f - 11.0f - 15.0f, 80.0f, 14.0f));
    // On the small knob the value text from valueText stays whole rather than being split into
    // number and unit.
    EXPECT_EQ (texts[1].text, "100 %");
    EXPECT_FALSE (texts[0].halo);
}

TEST_F (KnobTest, TheDialIsPaintedOncePerPixelScale)
{
    sparkkit::KnobPainter counted (Finish::Pearl, KnobSize::Large, juce::Colours::aqua);
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (image);
    for (int i = 0; i < 4; ++i)
        counted.draw (g, { 100.0f, 100.0f }, 150.0f, 0.25f * static_cast<float> (i), {});
    EXPECT_EQ (counted.cacheBuilds(), 1);
    juce::Image twice (juce::Image::ARGB, 400, 400, true);
    juce::Graphics g2 (twice);
    g2.addTransform (juce::AffineTransform::scale (2.0f));
    counted.draw (g2, { 100.0f, 100.0f }, 150.0f, 0.5f, {});
    counted.draw (g2, { 100.0f, 100.0f }, 150.0f, 0.6f, {});
    // Drawing under a 2x transform builds once more, and only once for two draws.
    EXPECT_EQ (counted.cacheBuilds(), 2);

    // At the minimum no arc is drawn: the groove's own colour stays where the arc would start.
    sparkkit::KnobPainter painter (Finish::Pearl, KnobSize::Large, juce::Colours::red);
    juce::Image atMinimum (juce::Image::ARGB, 200, 200, true), below (juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics a (atMinimum), b (below);
        painter.draw (a, { 100.0f, 100.0f }, 150.0f, 0.0f, {});
        // A value below zero must paint exactly as zero does.
        painter.draw (b, { 100.0f, 100.0f }, 150.0f, -0.5f, {});
    }
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ (atMinimum.getPixelAt (x, y), below.getPixelAt (x, y));
    bool anyRed = false;
    for (int y = 0; y < 200 && ! anyRed; ++y)
        for (int x = 0; x < 200 && ! anyRed; ++x)
        {
            const auto p = atMinimum.getPixelAt (x, y);
            // Any strongly red, opaque pixel would be the red arc, which must not appear at the
            // minimum.
            anyRed = p.getRed() > 200 && p.getGreen() < 60 && p.getAlpha() > 200;
        }
    EXPECT_FALSE (anyRed);
}
