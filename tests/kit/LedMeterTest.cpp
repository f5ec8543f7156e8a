#include "kit/LedMeter.h"
#include "tests/support/RepaintRecorder.h"

#include <gtest/gtest.h>

namespace
{
    class LedMeterTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            meter.setSize (120, 56);
        }
        spark::Fonts fonts;
        spark::LedMeter meter { fonts, "OUT" };
    };
}

TEST (LedMeterScale, LitLedsAndTextFollowTheLevel)
{
    struct Case { float db; int lit; const char* text; };
    const Case cases[] = {
        { -100.0f, 0, "-INF DB" }, { -48.5f, 0, "-INF DB" }, { -48.4f, 0, "-48.4 DB" }, { -48.0f, 0, "-48.0 DB" },
        { -46.5f, 0, "-46.5 DB" },  // half an LED rounds to even: none
        { -43.5f, 2, "-43.5 DB" },  // one and a half rounds to even: two
        { -24.0f, 8, "-24.0 DB" }, { -6.0f, 14, "-6.0 DB" }, { 0.0f, 16, "0.0 DB" }, { 6.0f, 16, "6.0 DB" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.db);
        EXPECT_EQ (spark::LedMeter::litCount (c.db), c.lit);
        EXPECT_EQ (spark::LedMeter::levelText (c.db), c.text);
    }
}

TEST_F (LedMeterTest, RisesAtOnceAndFallsAt26DbPerSecond)
{
    meter.push (1.0f, 0.0f, 1.0 / 30.0);
    EXPECT_FLOAT_EQ (meter.leftLevel(), 0.0f);
    EXPECT_FLOAT_EQ (meter.rightLevel(), -100.0f);  // the rows are independent
    EXPECT_EQ (meter.layout().texts[1].text, "0.0 DB");

    meter.push (0.0f, 0.0f, 1.0 / 30.0);
    EXPECT_NEAR (meter.leftLevel(), -26.0f / 30.0f, 1.0e-4f);

    meter.push (0.0f, 0.0f, 0.0);  // no time, no fall
    EXPECT_NEAR (meter.leftLevel(), -26.0f / 30.0f, 1.0e-4f);

    int pushes = 1;
    while (spark::LedMeter::litCount (meter.leftLevel()) > 0)
    {
        meter.push (0.0f, 0.0f, 1.0 / 30.0);
        ++pushes;
    }
    // From 0 dB to no LED at all (below -46.5 dB) at 26 dB/s, ticking at 30 Hz: about 1.8 s.
    EXPECT_NEAR (pushes / 30.0, 46.5 / 26.0, 1.0 / 30.0);
    while (meter.leftLevel() > -100.0f)
        meter.push (0.0f, 0.0f, 1.0 / 30.0);
    EXPECT_EQ (meter.layout().texts[1].text, "-INF DB");

    meter.push (0.0f, 2.0f, 1.0 / 30.0);  // the text follows the louder row
    EXPECT_EQ (meter.layout().texts[1].text, "6.0 DB");
    EXPECT_EQ (spark::LedMeter::litCount (meter.rightLevel()), 16);
}

TEST_F (LedMeterTest, PaintsTheLastLitLedInTheAccent)
{
    meter.push (1.0f, 0.25f, 1.0 / 30.0);
    juce::Image image (juce::Image::RGB, 120, 56, true);
    juce::Graphics g (image);
    meter.paint (g);
    const auto ledAt = [&] (int i, int row) { return image.getPixelAt (juce::roundToInt (14.0f + 6.6f * static_cast<float> (i)), row == 0 ? 23 : 32); };
    EXPECT_EQ (ledAt (15, 0), juce::Colour (0xff8fe3d6));
    EXPECT_EQ (ledAt (0, 0), juce::Colour (0xfff4f4f4));
    EXPECT_EQ (ledAt (15, 1).getBrightness() < 0.3f, true);  // -12 dB: the top LEDs of R are dark
    EXPECT_EQ (ledAt (11, 1), juce::Colour (0xfff4f4f4));
}

TEST_F (LedMeterTest, RepaintsOnlyTheLedsAndTheTextThatChanged)
{
    meter.setVisible (true);
    auto& recorder = wrtx::testing::RepaintRecorder::attachTo (meter);

    meter.push (0.0f, 0.0f, 1.0 / 30.0);  // silence stays silence
    EXPECT_TRUE (recorder.areas.empty());

    meter.push (0.25f, 0.0f, 1.0 / 30.0);  // -12 dB on the left: 12 LEDs and the text
    ASSERT_EQ (recorder.areas.size(), 2u);
    const auto row = recorder.areas[0];
    EXPECT_EQ (row.getY(), 56 / 2 - 5 - 3);
    EXPECT_EQ (row.getBottom(), 56 / 2 - 5 + 3);
    EXPECT_LE (row.getX(), 14 - 3);
    EXPECT_GE (row.getRight(), juce::roundToInt (14.0f + 6.6f * 11.0f + 3.0f) - 1);
    EXPECT_LT (row.getRight(), juce::roundToInt (14.0f + 6.6f * 12.0f));  // not the dark LEDs beyond
    EXPECT_EQ (recorder.areas[1], juce::Rectangle<int> (0, 56 - 15, 120, 13));

    recorder.areas.clear();
    meter.push (0.25f, 0.0f, 0.0);  // the same level again: nothing
    EXPECT_TRUE (recorder.areas.empty());
}
