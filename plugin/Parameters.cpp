#include "plugin/Parameters.h"

#include "engine/Voicing.h"

#include <cmath>

namespace voicing = wrtx::voicing;

const std::array<const char*, WRTXParams::numParameters> WRTXParams::ids {
    haunt, whisper, drift, space, type, live, mix, input, output, bypass
};

namespace
{
    // Text to number the way a person types it: leading blanks skipped, reading stops at the first
    // character that cannot continue a number ("35 %" is 35), and no number at all is 0.
    float leadingNumber (const juce::String& text) { return text.getFloatValue(); }

    // Nearest integer with ties to even, the rounding of every read-out.
    long roundHalfEven (double v) { return std::lrint (v); }

    juce::String withDecimals (double value, int decimals) { return juce::String (value, decimals); }

    juce::String signPrefix (double value) { return value > 0.0 ? "+" : ""; }

    juce::ParameterID idOf (const char* id) { return { id, WRTXParams::versionHint }; }

    std::unique_ptr<juce::AudioParameterFloat> knob (const char* id, const char* name, float defaultValue)
    {
        const auto text = WRTXParams::percent();
        return std::make_unique<juce::AudioParameterFloat> (
            idOf (id), name, juce::NormalisableRange<float> (0.0f, 1.0f), defaultValue,
            juce::AudioParameterFloatAttributes()
                .withLabel ("%")
                .withStringFromValueFunction (text.toText)
                .withValueFromStringFunction (text.fromText));
    }

    std::unique_ptr<juce::AudioParameterFloat> gain (const char* id, const char* name)
    {
        const auto text = WRTXParams::decibels();
        return std::make_unique<juce::AudioParameterFloat> (
            idOf (id), name, juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f,
            juce::AudioParameterFloatAttributes()
                .withLabel ("dB")
                .withStringFromValueFunction (text.toText)
                .withValueFromStringFunction (text.fromText));
    }
} // namespace

juce::String WRTXParams::choiceName (int typeIndex)
{
    const auto upper = voicing::typeNames[static_cast<size_t> (std::clamp (typeIndex, 0, voicing::numTypes - 1))];
    const juce::String name (upper.data(), upper.size());
    return name.substring (0, 1) + name.substring (1).toLowerCase();
}

juce::AudioProcessorValueTreeState::ParameterLayout WRTXParams::createLayout()
{
    juce::StringArray typeChoices;
    for (int t = 0; t < voicing::numTypes; ++t)
        typeChoices.add (choiceName (t));

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (knob (haunt, "Haunt", voicing::defaultHaunt),
                knob (whisper, "Whisper", voicing::defaultWhisper),
                knob (drift, "Drift", voicing::defaultDrift),
                knob (space, "Space", voicing::defaultSpace),
                std::make_unique<juce::AudioParameterChoice> (idOf (type), "Type", typeChoices, 0),
                std::make_unique<juce::AudioParameterBool> (idOf (live), "Live", false),
                knob (mix, "Mix", voicing::defaultMix),
                gain (input, "Input"),
                gain (output, "Output"),
                std::make_unique<juce::AudioParameterBool> (idOf (bypass), "Bypass", false));
    return layout;
}

WRTXParams::TextConversion WRTXParams::percent()
{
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

    if (ahead < 0.995)
        return juce::String (roundHalfEven (1000.0 * ahead)) + " MS AHEAD";

    return withDecimals (ahead, 2) + " S AHEAD";
}

juce::String WRTXParams::whisperText (float x)
{
    if (x < 0.005f)
        return "OFF";

    return x <= 0.5f ? "WHISPER EQ" : "EQ + BREATH";
}

juce::String WRTXParams::driftText (float x, int typeIndex)
{
    const auto semitones = static_cast<double> (voicing::driftSemitones (x, std::clamp (typeIndex, 0, voicing::numTypes - 1)));

    if (std::abs (semitones) < 0.05)
        return "NO PITCH";

    return signPrefix (semitones) + withDecimals (semitones, 1) + " ST";
}

juce::String WRTXParams::spaceText (float x, int typeIndex)
{
    if (voicing::hallWet (x, typeIndex) < 0.005f)
        return "NO HALL";

    return withDecimals (voicing::hallSeconds (x, typeIndex), 1) + " S HALL";
}
