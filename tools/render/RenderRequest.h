#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

/** One render as asked for on the command line. */
struct RenderRequest
{
    juce::File input;
    juce::File output;

    /** Parameter ID and value text in plain units, in the order given; later ones win. */
    std::vector<std::pair<juce::String, juce::String>> settings;

    int blockSize = 512;

    /** The output's sample format: by default 32-bit float for a float input (which may hold
        peaks above full scale that a fixed-point file would clip), else 24-bit. */
    enum class SampleFormat
    {
        likeInput,
        fixed16,
        fixed24,
        float32
    };
    SampleFormat sampleFormat = SampleFormat::likeInput;

    juce::String factoryPreset;   // a name or an index, applied before any setting
    juce::File presetFile;        // a user preset, applied after the factory preset
    juce::File savePreset;        // where to write the settings rendered with

    static constexpr int largestBlockSize = 16384;

    /** Reads the arguments after the program name. On failure, error holds one sentence. */
    static std::optional<RenderRequest> parse (const juce::StringArray& arguments, juce::String& error);

    static const char* usage();
};
