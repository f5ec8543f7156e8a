#include "tools/render/EffectSettings.h"

#include "plugin/PluginProcessor.h"
#include "presets/PresetFile.h"
#include "presets/Presets.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace
{
    juce::String knownIds (const juce::AudioProcessor& processor)
    {
        juce::StringArray ids;
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                ids.add (withId->paramID);
        return ids.joinIntoString (", ");
    }

    juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (ranged->paramID == id)
                    return ranged;
        return nullptr;
    }

    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        if (utf8.empty())
            return std::nullopt;

        char* end = nullptr;
        const auto value = std::strtod (utf8.c_str(), &end);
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

    juce::Result applySetting (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text)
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

        if (takesWholeNumbers (*parameter) && *value != std::floor (*value))
            return juce::Result::fail ("The value " + text + " for \"" + id + "\" must be a whole number from "
                                       + lowest + " to " + highest + ".");

        if (*value < static_cast<double> (range.start) || *value > static_cast<double> (range.end))
            return juce::Result::fail ("The value " + text + " for \"" + id + "\" is out of range; it takes "
                                       + lowest + " to " + highest + ".");

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (*value)));
        return juce::Result::ok();
    }

    // A factory preset by its number, its full name or its title, ignoring case.
    int factoryPresetIndex (const juce::String& wanted)
    {
        const auto& all = WRTXPresets::all();
        if (wanted.containsOnly ("0123456789"))
        {
            const auto index = wanted.getIntValue();
            return wanted.length() <= 3 && index >= 0 && index < static_cast<int> (all.size()) ? index : -1;
        }
        for (size_t i = 0; i < all.size(); ++i)
        {
            const juce::String name (all[i].name);
            if (name.equalsIgnoreCase (wanted) || name.fromLastOccurrenceOf (" / ", false, false).equalsIgnoreCase (wanted))
                return static_cast<int> (i);
        }
        return -1;
    }
} // namespace

EffectSettings::EffectSettings() = default;
EffectSettings::~EffectSettings() = default;
EffectSettings::EffectSettings (EffectSettings&&) noexcept = default;
EffectSettings& EffectSettings::operator= (EffectSettings&&) noexcept = default;

juce::Result EffectSettings::resolve (const RenderOptions& options, EffectSettings& settings)
{
    settings = {};
    settings.source = std::make_unique<WRTXProcessor>();
    auto& processor = *settings.source;

    if (options.factoryPreset.isNotEmpty())
    {
        const auto index = factoryPresetIndex (options.factoryPreset);
        if (index < 0)
            return juce::Result::fail ("There is no factory preset \"" + options.factoryPreset + "\"; give a name or a number from 0 to "
                                       + juce::String (static_cast<int> (WRTXPresets::all().size()) - 1) + ".");
        processor.setCurrentProgram (index);
        settings.preset = WRTXPresets::all()[static_cast<size_t> (index)].name;
    }

    if (options.presetFile != juce::File())
    {
        if (const auto outcome = WRTXPresetFile::load (processor, options.presetFile); ! outcome.ok)
            return juce::Result::fail (outcome.message);
        settings.preset = processor.getUserPresetName();
    }

    for (const auto& [id, value] : options.settings)
        if (auto applied = applySetting (processor, id, value); applied.failed())
            return applied;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            settings.parameterValues.push_back ({ ranged->paramID, ranged->getValue(), ranged->convertFrom0to1 (ranged->getValue()) });

    return juce::Result::ok();
}

void EffectSettings::applyTo (juce::AudioProcessor& processor) const
{
    for (const auto& value : parameterValues)
        if (auto* parameter = findParameter (processor, value.id))
            parameter->setValueNotifyingHost (value.normalised);
}

float EffectSettings::plain (const char* id) const noexcept
{
    for (const auto& value : parameterValues)
        if (value.id == id)
            return value.plain;
    return 0.0f;
}

juce::String EffectSettings::presetList()
{
    juce::String list;
    const auto& all = WRTXPresets::all();
    for (size_t i = 0; i < all.size(); ++i)
    {
        const auto category = WRTXPresets::categoryOf (all[i]);
        const auto title = juce::String (all[i].name).fromLastOccurrenceOf (" / ", false, false);
        list << juce::String (static_cast<int> (i)).paddedLeft (' ', 2) << "  "
             << (category.isEmpty() ? juce::String ("-") : category).paddedRight (' ', 8) << "  " << title << "\n";
    }
    return list;
}

juce::Result EffectSettings::saveAsPreset (const juce::File& file) const
{
    if (source == nullptr)
        return juce::Result::fail ("There are no settings to save.");
    if (const auto saved = WRTXPresetFile::save (*source, file); ! saved.ok)
        return juce::Result::fail (saved.message);
    return juce::Result::ok();
}
