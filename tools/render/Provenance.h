#pragma once

#include "tools/render/EffectSettings.h"
#include "tools/render/RenderOptions.h"

#include <juce_core/juce_core.h>

#include <optional>

/** What made a rendered file: the product and its version, the preset and every parameter's
    value, how the file was shaped (lead-in, tail, sample format, block size) and the input's
    file name and SHA-256. It is written into the WAV as its INFO comment, which audio editors
    show, read back by --show-settings, and compared by a batch to find what is already done.
    Nothing in it depends on the machine, the time or the folders, so that renders stay byte for
    byte the same. */
struct Provenance
{
    /** The text, one "name: value" line each after a first line naming the product. */
    static juce::String describe (const EffectSettings& settings, const RenderOptions& options, int bits,
                                  double leadInSeconds, const juce::String& inputName, const juce::String& inputDigest);

    /** Whether two texts record the same render: all but the input's name, so that what a batch
        finds done depends on the input's contents (and outputs made before the name was recorded
        still count). */
    static bool sameRender (const juce::String& a, const juce::String& b);

    /** The text a file of ours carries, or nothing for any other file. */
    static std::optional<juce::String> readFrom (const juce::File& file);

    /** The file's SHA-256 in lower-case hex, or empty when it cannot be read. */
    static juce::String digestOf (const juce::File& file);

    /** The value the software field (ISFT) carries. */
    static juce::String software();
};
