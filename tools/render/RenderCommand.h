#pragma once

#include "tools/render/RenderOptions.h"

#include <juce_core/juce_core.h>

#include <optional>

/** What wraithtone-render was asked to do, read from its command line. */
struct RenderCommand
{
    enum class Mode
    {
        renderFile,    // IN OUT
        batch,         // --batch INPUT OUT_DIR
        showSettings,  // --show-settings FILE
        listPresets,   // --list-presets
        help,          // --help, -h
        version        // --version
    };
    Mode mode = Mode::renderFile;

    RenderOptions options;

    juce::File input;    // the file, the folder or list of a batch, or the file whose settings to show
    juce::File output;   // the file, or the folder of a batch

    // A batch's own options.
    int jobs = 0;        // 0: one per core
    juce::File report;   // CSV or JSON by its extension; none when empty
    bool force = false;  // render again what is already rendered with the same settings
    int shardIndex = 1, shardCount = 1;
    juce::File root;     // where the outputs' paths are taken from; none: the folder, or the listed files' common one

    bool quiet = false;

    static constexpr int mostJobs = 64;

    /** Reads the arguments after the program name; relative paths are taken from `cwd`. On a
        mistake returns nothing and sets `error` to one sentence. */
    static std::optional<RenderCommand> parse (const juce::StringArray& arguments, const juce::File& cwd, juce::String& error);

    /** The short usage lines shown after a mistake. */
    static juce::String usage();

    /** What --help prints. */
    static juce::String help();
};
