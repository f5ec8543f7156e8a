/*
 * Checks the plug-in's parameter layout and text conversions against a fixed table. The layout
 * test builds a WRTXProcessor and compares each host-visible parameter, by index, with the row of
 * expectedLayout at that index. That pins order, ids, names, ranges, defaults, labels and display
 * texts all at once. The other tests call WRTXParams directly: the percent and decibel conversions
 * through the toText helper, and the read-out functions that turn a knob position, plus the type
 * choice where it matters, into the text the editor shows. Each test builds its own processor or
 * conversion and shares no state with the others.
 */
#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
    // The three parameter classes the layout uses. kindOf maps a live parameter onto one of them
    // by trying each class in turn.
    enum class Kind { Float, Choice, Bool };

    // One row of the frozen layout. It is compared against parameters[i] at the same index, so
    // reordering either side fails the test.
    struct Expected
    {
        const char* id;
        const char* name;
        Kind kind;
        // All three values are in the parameter's own units, not normalised. For input, the
        // default of 0 sits at 0.5 normalised within -24..24.
        float start, end, defaultValue;
        // What getLabel returns: empty for the choice and the two switches, so their texts carry
        // no unit.
        const char* label;
        std::array<const char*, 3> texts;  // at the start, the default and the end of the range
    };

    // The layout as sessions and preset files were saved with it: it must never change.
    const Expected expectedLayout[] {
        { "haunt", "Haunt", Kind::Float, 0.0f, 1.0f, 0.5f, "%", { "0 %", "50 %", "100 %" } },
        { "whisper", "Whisper", Kind::Float, 0.0f, 1.0f, 0.5f, "%", { "0 %", "50 %", "100 %" } },
        { "drift", "Drift", Kind::Float, 0.0f, 1.0f, 0.5f, "%", { "0 %", "50 %", "100 %" } },
        { "space", "Space", Kind::Float, 0.0f, 1.0f, 0.5f, "%", { "0 %", "50 %", "100 %" } },
        { "type", "Type", Kind::Choice, 0.0f, 3.0f, 0.0f, "", { "Ghost", "Ghost", "Lingering" } },
        { "live", "Live", Kind::Bool, 0.0f, 1.0f, 0.0f, "", { "Off", "Off", "On" } },
        { "mix", "Mix", Kind::Float, 0.0f, 1.0f, 1.0f, "%", { "0 %", "100 %", "100 %" } },
        { "input", "Input", Kind::Float, -24.0f, 24.0f, 0.0f, "dB", { "-24.0 dB", "0.0 dB", "+24.0 dB" } },
        { "output", "Output", Kind::Float, -24.0f, 24.0f, 0.0f, "dB", { "-24.0 dB", "0.0 dB", "+24.0 dB" } },
        { "bypass", "Bypass", Kind::Bool, 0.0f, 1.0f, 0.0f, "", { "Off", "Off", "On" } },
    };

    // Choice and Bool are tried before the fallback. Anything else must be an AudioParameterFloat;
    // if it is not, the EXPECT fails but Float is still returned, so the caller's remaining checks
    // still run.
    Kind kindOf (juce::RangedAudioParameter& parameter)
    {
        if (dynamic_cast<juce::AudioParameterChoice*> (&parameter) != nullptr)
            return Kind::Choice;
        if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
            return Kind::Bool;
        EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (&parameter), nullptr);
        return Kind::Float;
    }

    // Passes 100 as the maximum length, the same value the layout test gives getText, so
    // truncation cannot hide a difference.
    juce::String toText (const WRTXParams::TextConversion& conversion, float value)
    {
        return conversion.toText (value, 100);
    }
} // namespace

// The index i must agree in getParameters, in wrtx::parameters::table and in expectedLayout. The
// ASSERT on the size stops the test before the loop could read past the ten rows of
// expectedLayout.
TEST (Parameters, TheHostSeesTenParametersInLayoutOrder)
{
    WRTXProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 10);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedLayout[i];
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (parameter->paramID, expected.id);
        // Ties the static table to the host's list, so the two cannot drift apart in order.
        EXPECT_EQ (juce::String (wrtx::parameters::table[static_cast<size_t> (i)].id), expected.id);
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (kindOf (*parameter), expected.kind);
        EXPECT_EQ (parameter->getNormalisableRange().start, expected.start);
        EXPECT_EQ (parameter->getNormalisableRange().end, expected.end);
        // A skew of 1 means a linear mapping, which is what lets 0.5 normalised equal 0 dB on the
        // -24..24 gain range.
        EXPECT_EQ (parameter->getNormalisableRange().skew, 1.0f);
        EXPECT_EQ (parameter->getLabel(), expected.label);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        // getDefaultValue is normalised. Converting it back lets the table keep its defaults in
        // real units.
        EXPECT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);
        // Before any change, the tree's raw value must equal the same default, so the tree and the
        // parameter object agree from construction.
        EXPECT_EQ (*processor.getParameterTree().getRawParameterValue (expected.id), expected.defaultValue);
        // getText takes a normalised value, so 0 and 1 are the ends of the range. For type they
        // show the first and last choices, Ghost and Lingering.
        EXPECT_EQ (parameter->getText (0.0f, 100), expected.texts[0]);
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 100), expected.texts[1]);
        EXPECT_EQ (parameter->getText (1.0f, 100), expected.texts[2]);

        if (expected.kind == Kind::Float)
        {
            // A zero interval keeps the float parameters continuous rather than snapped to steps.
            EXPECT_EQ (parameter->getNormalisableRange().interval, 0.0f);
        }
    }

    auto* type = dynamic_cast<juce::AudioParameterChoice*> (parameters[4]);
    ASSERT_NE (type, nullptr);
    // Four names for the range 0..3, in index order: 0 is Ghost and 3 is Lingering.
    EXPECT_EQ (type->choices, (juce::StringArray { "Ghost", "Banshee", "Restless", "Lingering" }));
    // The host's bypass parameter must be the last entry of the layout, not a separate object.
    EXPECT_EQ (processor.getBypassParameter(), parameters[9]);
}

TEST (Parameters, HostTextsComeFromThePercentAndDecibelConversions)
{
    WRTXProcessor processor;
    auto* haunt = processor.getParameterTree().getParameter ("haunt");
    auto* input = processor.getParameterTree().getParameter ("input");

    EXPECT_EQ (haunt->getText (0.5f, 100), "50 %");
    // getValueForText returns a normalised value; haunt's range is 0..1, so "35 %" lands at 0.35
    // directly.
    EXPECT_FLOAT_EQ (haunt->getValueForText ("35 %"), 0.35f);
    EXPECT_EQ (input->getText (input->convertTo0to1 (3.5f), 100), "+3.5 dB");
    EXPECT_EQ (input->getText (input->convertTo0to1 (0.0f), 100), "0.0 dB");
    EXPECT_EQ (input->getText (input->convertTo0to1 (-6.0f), 100), "-6.0 dB");
    // "-6 dB" becomes (−6 + 24) / 48 = 0.375 normalised, and convertFrom0to1 brings it back to −6.
    EXPECT_FLOAT_EQ (input->convertFrom0to1 (input->getValueForText ("-6 dB")), -6.0f);
}

TEST (Parameters, PercentTextRoundsHalvesToEvenAndReadsTheLeadingNumber)
{
    const auto percent = WRTXParams::percent();
    // Halves go to the even neighbour: 0.125 is 12.5, which shows "12"; 0.375 is 37.5, which shows
    // "38".
    const std::pair<float, const char*> texts[] { { 0.0f, "0 %" }, { 0.5f, "50 %" }, { 1.0f, "100 %" },
                                                  { 0.125f, "12 %" }, { 0.375f, "38 %" }, { 0.333f, "33 %" } };
    for (const auto& [value, text] : texts)
        EXPECT_EQ (toText (percent, value), text) << value;

    // fromText reads the leading number and divides it by 100. "7x5" stops at the x, giving 7, so
    // 0.07. Text with no number, "abc" or empty, gives 0. The sign is kept, so "-10" gives −0.1
    // with no clamping to the range.
    const std::pair<const char*, float> values[] { { "35", 0.35f }, { "35 %", 0.35f }, { "   35%", 0.35f },
                                                   { "12.5 %", 0.125f }, { "-10", -0.1f }, { "abc", 0.0f },
                                                   { "", 0.0f }, { "7x5", 0.07f } };
    for (const auto& [text, value] : values)
        EXPECT_FLOAT_EQ (percent.fromText (text), value) << "'" << text << "'";
}

TEST (Parameters, DecibelTextShowsOneDecimalWithASignOnlyAboveZero)
{
    const auto decibels = WRTXParams::decibels();
    // One decimal place, with a plus sign only when the rounded value is above zero. So 0.04 and
    // −0.04 both read "0.0 dB" and never "-0.0". Unlike the percent text, 0.25 and −0.25 both
    // round away from zero, to 0.3.
    const std::pair<float, const char*> texts[] {
        { 3.5f, "+3.5 dB" }, { 0.0f, "0.0 dB" }, { -6.0f, "-6.0 dB" }, { 0.04f, "0.0 dB" }, { 0.05f, "+0.1 dB" },
        { -0.04f, "0.0 dB" }, { -24.0f, "-24.0 dB" }, { 24.0f, "+24.0 dB" }, { 0.25f, "+0.3 dB" }, { -0.25f, "-0.3 dB" },
    };
    for (const auto& [value, text] : texts)
        EXPECT_EQ (toText (decibels, value), text) << value;

    // The decibel number is taken as is, not divided. "loud" holds no number and gives 0.
    const std::pair<const char*, float> values[] { { "-6 dB", -6.0f }, { "+3.5", 3.5f }, { " 12dB", 12.0f }, { "loud", 0.0f } };
    for (const auto& [text, value] : values)
        EXPECT_FLOAT_EQ (decibels.fromText (text), value) << "'" << text << "'";
}

TEST (Parameters, KnobReadOutsSayWhatTheEngineDoes)
{
    constexpr int ghost = 0, banshee = 1, restless = 2, lingering = 3;

    // Below a small threshold haunt reads OFF: 0.004 is off, but 0.01 already shows "50 MS". The
    // time reaches 2 s at 1 (0.25 gives 500 ms, 0.5 gives 1.00 s) and switches from MS to S at one
    // second. Values above 1 are held at the top, so 3.0 still reads 2.00 s.
    const std::pair<float, const char*> haunt[] {
        { 0.0f, "OFF" }, { 0.004f, "OFF" }, { 0.01f, "50 MS AHEAD" }, { 0.25f, "500 MS AHEAD" },
        { 0.3f, "600 MS AHEAD" }, { 0.5f, "1.00 S AHEAD" }, { 0.75f, "1.50 S AHEAD" }, { 1.0f, "2.00 S AHEAD" },
        { 3.0f, "2.00 S AHEAD" },
    };
    for (const auto& [x, text] : haunt)
        EXPECT_EQ (WRTXParams::hauntText (x), text) << x;

    // Three bands: OFF below 0.005, EQ alone up to 0.5, and breath added above it.
    const std::pair<float, const char*> whisper[] { { 0.0f, "OFF" }, { 0.004f, "OFF" }, { 0.005f, "WHISPER EQ" },
                                                    { 0.5f, "WHISPER EQ" }, { 0.51f, "EQ + BREATH" }, { 1.0f, "EQ + BREATH" } };
    for (const auto& [x, text] : whisper)
        EXPECT_EQ (WRTXParams::whisperText (x), text) << x;

    struct Typed { float x; int type; const char* text; };
    // The direction depends on type: banshee rises, reaching +5 at 1, while ghost and lingering
    // fall. At 0.01 ghost still reads NO PITCH while banshee shows +0.1. Ghost gives −2 at 0.5 and
    // −3 at 0.75. Type 42, outside the four choices, gives the same −6.0 ST at 1 as lingering.
    const Typed drift[] {
        { 0.0f, ghost, "NO PITCH" }, { 0.0f, banshee, "NO PITCH" }, { 0.0f, restless, "NO PITCH" }, { 0.0f, lingering, "NO PITCH" },
        { 0.01f, ghost, "NO PITCH" }, { 0.01f, banshee, "+0.1 ST" },
        { 0.5f, ghost, "-2.0 ST" }, { 0.75f, ghost, "-3.0 ST" }, { 1.0f, banshee, "+5.0 ST" }, { 1.0f, lingering, "-6.0 ST" },
        { 1.0f, 42, "-6.0 ST" },
    };
    for (const auto& c : drift)
        EXPECT_EQ (WRTXParams::driftText (c.x, c.type), c.text) << c.x << " type " << c.type;

    // The hall length is not linear in the knob: 0.4, 0.5 and 0.6 give 4.3, 5.0 and 5.6 s. The top
    // of the range depends on type, 8.0 s for banshee against 12.8 s for lingering.
    const Typed space[] {
        { 0.0f, ghost, "NO HALL" }, { 0.0f, lingering, "NO HALL" }, { 0.4f, ghost, "4.3 S HALL" }, { 0.5f, ghost, "5.0 S HALL" },
        { 0.6f, ghost, "5.6 S HALL" }, { 1.0f, banshee, "8.0 S HALL" }, { 1.0f, lingering, "12.8 S HALL" },
    };
    for (const auto& c : space)
        EXPECT_EQ (WRTXParams::spaceText (c.x, c.type), c.text) << c.x << " type " << c.type;
}
