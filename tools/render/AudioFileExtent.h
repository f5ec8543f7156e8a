#pragma once

#include <juce_core/juce_core.h>

/** How much of an audio file's sound is really there. A file cut short (a recorder that crashed,
    a copy that stopped) keeps a header that promises its full length, and the framework's readers
    hand back silence for whatever is missing. */
struct AudioFileExtent
{
    /** The whole frames of sample data present in a WAV or AIFF file, at most `promised`; returns
        `promised` when the layout is not one of those two or cannot be walked. */
    static juce::int64 framesPresent (const juce::File& file, juce::int64 promised, int bytesPerFrame);
};
