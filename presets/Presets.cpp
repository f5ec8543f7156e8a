/*
 * Holds the factory preset table and turns a preset into parameter values. Each preset lists only
 * the parameters it changes, as ID and plain value. valuesOf fills in every other parameter from
 * the parameter table's default, leaving out bypass and live, and apply sends the result to the
 * state one parameter at a time. Names carry a category before " / ", which menuOrderOf uses to
 * group presets for the menu while keeping table order inside each group.
 */
#include "presets/Presets.h"

#include "parameters/ParameterTable.h"

#include <cmath>

const std::vector<WRTXPresets::Preset>& WRTXPresets::all()
{
    namespace id = WRTXParameterIds;
    // A function-local static, so it is built on the first call and every caller gets the same
    // reference. "Init" and "Classic Ghost" list no values, so both give every parameter its
    // default.
    static const std::vector<Preset> table {
        { "Init", {} },
        { "Ghost / Classic Ghost", {} },
        { "Ghost / Shallow Haunt", { { id::drift, 0.25f }, { id::space, 0.4f }, { id::haunt, 0.4f }, { id::output, 0.3f } } },
        { "Ghost / Deep Haunt", { { id::drift, 0.75f }, { id::space, 0.6f }, { id::haunt, 0.6f } } },
        { "Swell / Backward Echo Bridge", { { id::haunt, 0.8f }, { id::whisper, 0.0f }, { id::drift, 0.0f }, { id::space, 0.3f }, { id::output, 1.1f } } },
        { "Swell / Ballad Pre-Swell", { { id::haunt, 0.6f }, { id::drift, 0.0f }, { id::space, 0.45f }, { id::output, 0.4f } } },
        { "Swell / Hook Swell", { { id::haunt, 1.0f }, { id::space, 0.2f }, { id::output, 1.6f } } },
        { "Swell / Bounced Reverse", { { id::haunt, 0.75f }, { id::whisper, 0.25f }, { id::drift, 0.0f }, { id::space, 0.4f }, { id::output, 0.8f } } },
        { "Spirit / Banshee", { { id::type, 1.0f }, { id::output, -0.7f } } },
        { "Spirit / Restless Spirit", { { id::type, 2.0f } } },
        { "Spirit / Lingering", { { id::type, 3.0f }, { id::output, -1.1f } } },
        { "Whisper / Distant Whisper", { { id::whisper, 0.8f }, { id::drift, 0.25f }, { id::space, 0.6f }, { id::haunt, 0.3f }, { id::output, -0.3f } } },
        { "Whisper / Voice From Beyond", { { id::haunt, 0.7f }, { id::whisper, 0.75f }, { id::space, 0.55f }, { id::output, 0.35f } } },
        { "Spoken / Dialogue Ghost", { { id::haunt, 0.35f }, { id::whisper, 0.25f }, { id::drift, 0.0f }, { id::space, 0.0f }, { id::output, 0.8f } } },
    };
    return table;
}

juce::String WRTXPresets::categoryOf (const Preset& preset)
{
    const juce::String name (preset.name);
    const auto separator = name.indexOf (" / ");
    // The first " / " decides: "Swell / Hook Swell" gives "Swell", and "Init" gives an empty
    // category.
    return separator < 0 ? juce::String() : name.substring (0, separator);
}

std::vector<int> WRTXPresets::menuOrderOf (const std::vector<Preset>& table)
{
    std::vector<int> order;
    juce::StringArray categories;

    // The first pass takes the uncategorised presets in table order and records each category
    // once, in the order it first appears.
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto category = categoryOf (table[i]);
        if (category.isEmpty())
            order.push_back (static_cast<int> (i));
        else if (! categories.contains (category))
            categories.add (category);
    }

    // The second pass appends every preset of each category in table order. For example, an
    // uncategorised 0 followed by categories A, B, A at indices 1, 2, 3 gives 0, 1, 3, 2: the
    // later A moves up to join its group.
    for (const auto& category : categories)
        for (size_t i = 0; i < table.size(); ++i)
            if (categoryOf (table[i]) == category)
                order.push_back (static_cast<int> (i));

    return order;
}

const std::vector<int>& WRTXPresets::menuOrder()
{
    // Computed once, from the same fixed table that all() returns.
    static const std::vector<int> order = menuOrderOf (all());
    return order;
}

std::vector<std::pair<const char*, float>> WRTXPresets::valuesOf (const Preset& preset)
{
    std::vector<std::pair<const char*, float>> values;
    // The loop runs over the parameter table, not the preset, so the result follows the table's
    // order and a preset ID missing from the table is dropped.
    for (const auto& parameter : wrtx::parameters::table)
    {
        const juce::String id (parameter.id);
        if (id == WRTXParameterIds::bypass || id == WRTXParameterIds::live)
            continue;

        auto value = parameter.defaultValue;
        // If a preset lists an ID twice, the later value wins.
        for (const auto& [presetId, presetValue] : preset.values)
            if (id == presetId)
                value = presetValue;
        values.emplace_back (parameter.id, value);
    }
    return values;
}

void WRTXPresets::apply (const Preset& preset, juce::AudioProcessorValueTreeState& state)
{
    for (const auto& [id, value] : valuesOf (preset))
    {
        // An ID the state does not know is skipped.
        auto* parameter = state.getParameter (id);
        if (parameter == nullptr)
            continue;

        // Values are compared in the normalised 0 to 1 range. A parameter already within 1e-7 of
        // its target is left alone, so unchanged parameters send nothing to the host.
        const auto target = parameter->convertTo0to1 (value);
        if (std::abs (parameter->getValue() - target) > 1.0e-7f)
        {
            // Each changed parameter gets its own begin, set and end gesture.
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (target);
            parameter->endChangeGesture();
        }
    }
}
