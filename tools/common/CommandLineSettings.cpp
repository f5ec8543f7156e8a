/*
 * Turns the tools' command-line words into changes on an AudioProcessor: a factory preset picked
 * by table number or name, and "ID=VALUE" settings in the parameter's own units. A caller splits
 * each setting with splitSetting. apply then finds the parameter, parses the value, checks that it
 * is whole where the parameter's kind needs it and that it lies in the range, and only then sets
 * it. Every refusal is a failed juce::Result carrying one sentence, and a refused setting leaves
 * the parameter as it was.
 */
#include "tools/common/CommandLineSettings.h"

#include "presets/Presets.h"

#include <cmath>
#include <cstdlib>

namespace
{
    // More digits than the table could ever need: a long run of them is a mistake, not a number.
    constexpr int longestPresetNumber = 3;

    // Gathers the IDs in the processor's order for the unknown-ID sentence; parameters that carry
    // no ID are left out.
    juce::String knownIds (const juce::AudioProcessor& processor)
    {
        juce::StringArray ids;
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                ids.add (withId->paramID);
        return ids.joinIntoString (", ");
    }

    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        if (utf8.empty())
            return std::nullopt;

        char* end = nullptr;
        const auto value = std::strtod (utf8.c_str(), &end);
        // The whole text must be consumed, so "3 " or "3dB" fails, while "inf" and "nan" parse but
        // are refused as not finite.
        if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    bool takesWholeNumbers (const juce::RangedAudioParameter& parameter)
    {
        return dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr
            || dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr
            || dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr;
    }
} // namespace

juce::RangedAudioParameter* CommandLineSettings::findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->paramID == id)
                return ranged;
    return nullptr;
}

int CommandLineSettings::factoryPresetIndex (const juce::String& wanted)
{
    const auto& all = WRTXPresets::all();
    // Digits only means a table number: "007" gives 7, but "0007" is refused by the length check
    // before its value matters.
    if (wanted.isNotEmpty() && wanted.containsOnly ("0123456789"))
    {
        const auto index = wanted.getIntValue();
        return wanted.length() <= longestPresetNumber && index >= 0 && index < static_cast<int> (all.size()) ? index : -1;
    }
    for (size_t i = 0; i < all.size(); ++i)
    {
        const juce::String name (all[i].name);
        // A name matches whole or by its part after the last " / ", ignoring case, and the first
        // entry that matches wins.
        if (name.equalsIgnoreCase (wanted) || name.fromLastOccurrenceOf (" / ", false, false).equalsIgnoreCase (wanted))
            return static_cast<int> (i);
    }
    return -1;
}

juce::Result CommandLineSettings::selectFactoryPreset (juce::AudioProcessor& processor, const juce::String& wanted)
{
    const auto index = factoryPresetIndex (wanted);
    if (index < 0)
        return juce::Result::fail ("There is no factory preset \"" + wanted + "\"; give a name or a number from 0 to "
                                   + juce::String (static_cast<int> (WRTXPresets::all().size()) - 1) + ".");
    processor.setCurrentProgram (index);
    return juce::Result::ok();
}

std::optional<std::pair<juce::String, juce::String>> CommandLineSettings::splitSetting (const juce::String& setting)
{
    if (! setting.containsChar ('='))
        return std::nullopt;
    // Split at the first "=", so "mix = 0.5" gives "mix" and "0.5", and "a=b=c" keeps "b=c" as the
    // value.
    return std::pair { setting.upToFirstOccurrenceOf ("=", false, false).trim(), setting.fromFirstOccurrenceOf ("=", false, false).trim() };
}

juce::Result CommandLineSettings::apply (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text)
{
    auto* parameter = findParameter (processor, id);
    if (parameter == nullptr)
        return juce::Result::fail ("Unknown parameter ID \"" + id + "\"; the IDs are " + knownIds (processor) + ".");

    const auto& range = parameter->getNormalisableRange();
    const auto lowest = juce::String (range.start);
    const auto highest = juce::String (range.end);
    const auto value = parseNumber (text);

    if (! value.has_value())
        return juce::Result::fail ("The value \"" + text + "\" for \"" + id + "\" is not a number.");

    // Checked before the range, so 1.5 for a choice is told to be a whole number.
    if (takesWholeNumbers (*parameter) && *value != std::floor (*value))
        return juce::Result::fail ("The value " + text + " for \"" + id + "\" must be a whole number from "
                                   + lowest + " to " + highest + ".");

    if (*value < static_cast<double> (range.start) || *value > static_cast<double> (range.end))
        return juce::Result::fail ("The value " + text + " for \"" + id + "\" is out of range; it takes "
                                   + lowest + " to " + highest + ".");

    // The checked value is in plain units and the host is given its normalised form, so on a
    // linear 0 to 3 range, 1 becomes about 0.333.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (*value)));
    return juce::Result::ok();
}
