#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

/** Which files a batch renders and where each goes. The inputs are the files of a folder and its
    subfolders (hidden ones and the output folder left out), or the files a list names; each output
    mirrors the input's path under the output folder, named .wav. A file the renderer does not read
    stays in the batch with its reason and no output, so that the report accounts for it. A shard keeps a
    fixed share of the inputs, chosen by a hash of that relative path, so that machines given the
    same inputs render disjoint shares of one tree. */
struct BatchPlan
{
    struct Item
    {
        juce::File input;
        juce::String relativePath;   // from the input folder (or the listed files' common folder), with '/'
        juce::File output;           // none for a file the renderer does not read
        juce::String problem;        // why it cannot be rendered, found while planning; empty if none
    };

    std::vector<Item> items;         // in the order of their relative paths
    int totalBeforeShard = 0;

    /** Plans a batch. The outputs mirror the inputs' paths from `root` where one is given (an input
        outside it fails), else from the input folder or the listed files' common folder. On a
        mistake that stops the whole batch (no such input, an unreadable list, an output folder that
        cannot be made) returns nothing with one sentence in `error`. */
    static std::optional<BatchPlan> make (const juce::File& input, const juce::File& outputFolder, int shardIndex, int shardCount,
                                          juce::String& error, const juce::File& root = {});

    /** The shard (0 .. count - 1) a relative path belongs to. */
    static int shardOf (const juce::String& relativePath, int count) noexcept;
};
