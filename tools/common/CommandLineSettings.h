#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <utility>

/** The effect's settings as the tools take them on a command line: a factory preset by its
    number, its full name or its title, and "ID=VALUE" settings of a parameter in its own units.
    The renderer and the editor snapshot read them the same way and refuse them with the same
    sentences. */
struct CommandLineSettings
{
    /** The table index of the factory preset a user named (a number from 0, the full name
        "Ghost / Deep Haunt" or the title "Deep Haunt", ignoring case), or -1. */
    static int factoryPresetIndex (const juce::String& wanted);

    /** Selects the named factory preset on the processor; one sentence when there is none. */
    static juce::Result selectFactoryPreset (juce::AudioProcessor& processor, const juce::String& wanted);

    /** "ID=VALUE" split at its first "=", both sides trimmed; nothing without an "=". */
    static std::optional<std::pair<juce::String, juce::String>> splitSetting (const juce::String& setting);

    /** The processor's parameter of that ID, or null. */
    static juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id);

    /** Sets the parameter to a value in its own units: a number within its range, and a whole
        number for a choice, a switch or a count. One sentence on a mistake, the parameter untouched. */
    static juce::Result apply (juce::AudioProcessor& processor, const juce::String& id, const juce::String& value);
};
