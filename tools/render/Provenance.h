#pragma once

#include "tools/render/EffectSettings.h"
#include "tools/render/RenderOptions.h"

#include <juce_core/juce_core.h>

#include <optional>

/** What made a rendered file: the product and its version, the preset and every parameter's
    value, how the file was shaped (lead-in, tail, sample format, block size) and the input's
    SHA-256. It is written into the WAV as its INFO comment, which audio editors show, read back
    by --show-settings, and compared by a batch to find what is already done. Nothing in it
    depends on the machine, the time or the paths, so that renders stay byte for byte the same. */
struct Provenance
{
    /** The text, one "name: value" line each after a first line naming the product. */
    static juce::String describe (const EffectSettings& settings, const RenderOptions& options, int bits,
                                  double leadInSeconds, const juce::String& inputDigest);

    /** The text a file of ours carries, or nothing for any other file. */
    static std::optional<juce::String> readFrom (const juce::File& file);

    /** The file's SHA-256 in lower-case hex, or empty when it cannot be read. */
    static juce::String digestOf (const juce::File& file);

    /** The value the software field (ISFT) carries. */
    static juce::String software();
};
