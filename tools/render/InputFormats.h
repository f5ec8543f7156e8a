#pragma once

#include <juce_core/juce_core.h>

/** The audio files the renderer reads, and what it says of the others: a batch gives every file a
    row, so a file it does not read is named as such rather than left out. */
struct InputFormats
{
    /** WAV (.wav, .wave, .bwf) and AIFF (.aif, .aiff, .aifc), in any case. */
    static bool isReadName (const juce::String& fileName);

    /** Why `input` is not rendered, from its name; empty for a name the renderer reads. */
    static juce::String problemByName (const juce::File& input);

    /** Why a file that no reader took is not rendered, from its first bytes. */
    static juce::String problemByContent (const juce::File& input);
};
