/*
 * Builds the host-facing parameters from the table, along with the text each one shows. Each row
 * becomes a choice, a switch or a linear float parameter, and the floats get percent or decibel
 * text in both directions. The read-outs for Haunt, Whisper, Drift and Space turn a knob position
 * into what the engine does, through the voicing functions. They show words such as OFF where the
 * effect is negligible.
 */
#include "plugin/Parameters.h"

#include "engine/Voicing.h"

#include <cmath>

namespace voicing = wrtx::voicing;
namespace params = wrtx::parameters;

namespace
{
    // Text to number the way a person types it: leading blanks skipped, reading stops at the first
    // character that cannot continue a number ("35 %" is 35), and no number at all is 0.
    float leadingNumber (const juce::String& text) { return text.getFloatValue(); }

    // Nearest integer with ties to even, the rounding of every read-out.
    long roundHalfEven (double v) { return std::lrint (v); }

    juce::String withDecimals (double value, int decimals) { return juce::String (value, decimals); }

    juce::String signPrefix (double value) { return value > 0.0 ? "+" : ""; }

    // Choice rows take their names from choiceName and their default rounded to an index. Toggle
    // rows are on when the default is above one half. Percent and decibel rows fall through to a
    // float.
    std::unique_ptr<juce::RangedAudioParameter> parameterOf (const params::Parameter& row)
    {
        const juce::ParameterID id { row.id, params::versionHint };
        // With no interval or skew, the float range is continuous and linear.
        const juce::NormalisableRange<float> range (row.minimum, row.maximum);

        switch (row.text)
        {
            case params::TextKind::choice:
            {
                juce::StringArray choices;
                for (size_t t = 0; t < params::typeNames.size(); ++t)
                    choices.add (params::choiceName (static_cast<int> (t)));
                return std::make_unique<juce::AudioParameterChoice> (id, row.name, choices, juce::roundToInt (row.defaultValue));
            }
            case params::TextKind::toggle:
                return std::make_unique<juce::AudioParameterBool> (id, row.name, row.defaultValue > 0.5f);
            case params::TextKind::percent:
            case params::TextKind::decibels:
                break;
        }

        const auto text = row.text == params::TextKind::percent ? WRTXParams::percent() : WRTXParams::decibels();
        return std::make_unique<juce::AudioParameterFloat> (id, row.name, range, row.defaultValue,
                                                           juce::AudioParameterFloatAttributes()
                                                               .withLabel (row.unit)
                                                               .withStringFromValueFunction (text.toText)
                                                               .withValueFromStringFunction (text.fromText));
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout WRTXParams::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Adds the parameters in table order, which is the host's order.
    for (const auto& row : params::table)
        layout.add (parameterOf (row));
    return layout;
}

WRTXParams::TextConversion WRTXParams::percent()
{
    // 0.5 reads as 50 %, and 0.125 gives 12.5, which rounds to even as 12 %. Typed text is divided
    // by 100, so 35 % becomes 0.35.
    return {
        [] (float value, int) { return juce::String (roundHalfEven (static_cast<double> (value * 100.0f))) + " %"; },
        [] (const juce::String& text) { return leadingNumber (text) / 100.0f; }
    };
}

WRTXParams::TextConversion WRTXParams::decibels()
{
    return {
        [] (float value, int)
        {
            // One decimal, ties away from zero, in single precision. Adding 0.0 turns a rounded
            // -0.0 into 0.0, so a small cut never reads "-0.0 dB".
            const auto tenths = std::round (value * 10.0f);
            // At 2.25 dB, 22.5 tenths rounds away to 23 and reads +2.3 dB. At -0.04 dB the tenths
            // come out as -0.0, which then reads 0.0 dB.
            const auto rounded = static_cast<double> (tenths / 10.0f) + 0.0;
            return signPrefix (rounded) + withDecimals (rounded, 1) + " dB";
        },
        [] (const juce::String& text) { return leadingNumber (text); }
    };
}

juce::String WRTXParams::hauntText (float x)
{
    if (x < 0.005f)
        return "OFF";

    const auto ahead = voicing::swellSeconds (static_cast<double> (x));

    // Under 0.995 s the swell reads in whole milliseconds, so 0.25 s shows as 250 MS AHEAD. From
    // there up it reads in seconds with two decimals, so 1.5 s shows as 1.50 S AHEAD.
    if (ahead < 0.995)
        return juce::String (roundHalfEven (1000.0 * ahead)) + " MS AHEAD";

    return withDecimals (ahead, 2) + " S AHEAD";
}

juce::String WRTXParams::whisperText (float x)
{
    if (x < 0.005f)
        return "OFF";

    // Up to halfway only the EQ is active; above halfway the breath is added.
    return x <= 0.5f ? "WHISPER EQ" : "EQ + BREATH";
}

juce::String WRTXParams::driftText (float x, int typeIndex)
{
    // The type is held to the voicing's range before use.
    const auto semitones = static_cast<double> (voicing::driftSemitones (x, std::clamp (typeIndex, 0, voicing::numTypes - 1)));

    // Below 0.05 the one-decimal text would read 0.0; 3 semitones reads +3.0 ST.
    if (std::abs (semitones) < 0.05)
        return "NO PITCH";

    return signPrefix (semitones) + withDecimals (semitones, 1) + " ST";
}

juce::String WRTXParams::spaceText (float x, int typeIndex)
{
    // The hall length shows only once the wet level reaches 0.005.
    if (voicing::hallWet (x, typeIndex) < 0.005f)
        return "NO HALL";

    return withDecimals (voicing::hallSeconds (x, typeIndex), 1) + " S HALL";
}
