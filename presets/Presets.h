#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

/** The fourteen factory presets: the host's programs and the factory part of the preset menu. */
struct WRTXPresets
{
    struct Preset
    {
        const char* name;
        std::vector<std::pair<const char*, float>> values;  // parameter ID and plain value, in order
    };

    /** The table, in program order; built once, never changed. */
    static const std::vector<Preset>& all();

    /** The text before the first " / " of the name, or empty. */
    static juce::String categoryOf (const Preset& preset);

    /** Table indices in menu order: the uncategorised first, then each category together. */
    static const std::vector<int>& menuOrder();

    /** The menu order of any table (the shipped one is simply 0 ... 13). */
    static std::vector<int> menuOrderOf (const std::vector<Preset>& table);

    /** What the preset sets, in the parameter table's order: every parameter but bypass and live
        (which no preset touches), at the preset's value or else its default. */
    static std::vector<std::pair<const char*, float>> valuesOf (const Preset& preset);

    /** Sets the parameters to the preset's values (valuesOf). */
    static void apply (const Preset& preset, juce::AudioProcessorValueTreeState& state);
};
