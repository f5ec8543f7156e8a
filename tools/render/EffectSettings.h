#pragma once

#include "tools/render/RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class WRTXProcessor;

/** The effect's settings for a run, worked out once: every parameter's value after the factory
    preset, the user preset and the settings of the command line, and the preset they came from.
    Every processor of the run is given exactly these. */
class EffectSettings
{
public:
    struct Value
    {
        juce::String id;
        float normalised = 0.0f;
        float plain = 0.0f;
    };

    /** Applies the options to a new processor and keeps what results; on a mistake (an unknown
        preset or parameter, a value out of range, a preset file that cannot be loaded) the
        result holds one sentence. */
    static juce::Result resolve (const RenderOptions& options, EffectSettings& settings);

    /** Gives a processor these values. */
    void applyTo (juce::AudioProcessor& processor) const;

    const std::vector<Value>& values() const noexcept { return parameterValues; }

    /** The parameter's plain value; 0 for an unknown ID. */
    float plain (const char* id) const noexcept;

    /** The factory preset's full name, the user preset's name, or empty. */
    const juce::String& presetName() const noexcept { return preset; }

    /** The factory presets, one line each: number, category and name. */
    static juce::String presetList();

    /** Writes the settings as a user preset, with the program or preset they came from; one
        sentence on failure. */
    juce::Result saveAsPreset (const juce::File& file) const;

    EffectSettings();
    ~EffectSettings();
    EffectSettings (EffectSettings&&) noexcept;
    EffectSettings& operator= (EffectSettings&&) noexcept;

private:
    std::vector<Value> parameterValues;
    juce::String preset;
    std::unique_ptr<WRTXProcessor> source;  // the processor the settings were worked out on
};
