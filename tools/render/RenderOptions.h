#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** How every file of a run is rendered: the effect's settings and the shape of the output file. */
struct RenderOptions
{
    /** Where the effect's settings come from, applied in this order. */
    juce::String factoryPreset;   // a name or a number; empty for the defaults
    juce::File presetFile;        // a user preset, applied after the factory preset
    std::vector<std::pair<juce::String, juce::String>> settings;  // ID and value in plain units; later ones win

    juce::File savePreset;        // where to write the settings rendered with

    int blockSize = 512;
    static constexpr int largestBlockSize = 16384;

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

    /** Room rendered before the input's first sample, so that the swell can rise into it. */
    struct LeadIn
    {
        bool automatic = false;   // the swell's length at the settings
        double seconds = 0.0;
    };
    LeadIn leadIn;
    static constexpr double longestLeadIn = 60.0;

    /** Where the file ends after the input. */
    struct Tail
    {
        enum class Rule
        {
            whole,      // until the output stays under -90 dBFS for 0.5 s, at most the effect's tail
            automatic,  // once the output stays under -70 dBFS, with a short fade
            fixed       // a fixed time after the input, with a short fade
        };
        Rule rule = Rule::whole;
        double seconds = 0.0;
    };
    Tail tail;
    static constexpr double longestFixedTail = 600.0;

    /** The lead-in and tail a batch uses unless told otherwise: whole dialogue lines, trimmed. */
    void useBatchDefaults (bool leadInGiven, bool tailGiven)
    {
        if (! leadInGiven)
            leadIn = { true, 0.0 };
        if (! tailGiven)
            tail = { Tail::Rule::automatic, 0.0 };
    }
};
