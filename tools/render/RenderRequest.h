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

    static constexpr int largestBlockSize = 16384;

    /** Reads the arguments after the program name. On failure, error holds one sentence. */
    static std::optional<RenderRequest> parse (const juce::StringArray& arguments, juce::String& error);

    static const char* usage();
};
