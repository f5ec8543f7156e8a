/*
 * Works out the effect's parameter values once, on a processor of its own, and replays them onto
 * every processor a run creates. resolve applies the factory preset, then the preset file, then
 * each command-line setting, so later sources override earlier ones. It then takes a snapshot of
 * every ranged parameter. The processor is kept so the result can be saved as a user preset.
 */
#include "tools/render/EffectSettings.h"

#include "plugin/PluginProcessor.h"
#include "presets/PresetFile.h"
#include "presets/Presets.h"
#include "tools/common/CommandLineSettings.h"

EffectSettings::EffectSettings() = default;
EffectSettings::~EffectSettings() = default;
EffectSettings::EffectSettings (EffectSettings&&) noexcept = default;
EffectSettings& EffectSettings::operator= (EffectSettings&&) noexcept = default;

juce::Result EffectSettings::resolve (const RenderOptions& options, EffectSettings& settings)
{
    // Starts from empty. Because the snapshot is taken last, parameterValues stays empty whenever
    // resolve fails.
    settings = {};
    settings.source = std::make_unique<WRTXProcessor>();
    auto& processor = *settings.source;

    if (options.factoryPreset.isNotEmpty())
    {
        if (auto selected = CommandLineSettings::selectFactoryPreset (processor, options.factoryPreset); selected.failed())
            return selected;
        // After selection, the processor's current program indexes the factory list to find the
        // preset's full name.
        settings.preset = WRTXPresets::all()[static_cast<size_t> (processor.getCurrentProgram())].name;
    }

    if (options.presetFile != juce::File())
    {
        if (const auto outcome = WRTXPresetFile::load (processor, options.presetFile); ! outcome.ok)
            return juce::Result::fail (outcome.message);
        // The preset file is loaded after the factory preset, so when both are given the file's
        // name wins.
        settings.preset = processor.getUserPresetName();
    }

    for (const auto& [id, value] : options.settings)
        if (auto applied = CommandLineSettings::apply (processor, id, value); applied.failed())
            return applied;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            settings.parameterValues.push_back ({ ranged->paramID, ranged->getValue(), ranged->convertFrom0to1 (ranged->getValue()) });

    return juce::Result::ok();
}

void EffectSettings::applyTo (juce::AudioProcessor& processor) const
{
    for (const auto& value : parameterValues)
        if (auto* parameter = CommandLineSettings::findParameter (processor, value.id))
            parameter->setValueNotifyingHost (value.normalised);
}

float EffectSettings::plain (const char* id) const noexcept
{
    for (const auto& value : parameterValues)
        if (value.id == id)
            return value.plain;
    // An unknown ID reads the same as a parameter whose plain value is 0.
    return 0.0f;
}

juce::String EffectSettings::presetList()
{
    juce::String list;
    const auto& all = WRTXPresets::all();
    for (size_t i = 0; i < all.size(); ++i)
    {
        const auto category = WRTXPresets::categoryOf (all[i]);
        // The category has its own column, so the title is the text after the last " / ". For
        // example, "Rooms / Small" lists as "Small".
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
