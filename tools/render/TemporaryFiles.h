#pragma once

#include <juce_core/juce_core.h>

/** The temporary files a render has open, removed when the program is interrupted (SIGINT,
    SIGTERM, SIGHUP) so that nothing half-written is left behind; the program then ends as the
    signal asks. The list lives in fixed storage: the signal handler only walks it and unlinks. */
struct TemporaryFiles
{
    /** Installs the handlers; once, before the first file is created. */
    static void removeOnInterruption();

    /** A new, empty file in `folder`, named so that no pattern for audio files matches it: a
        leading dot and ".part". On the list until forget() or remove(). */
    static juce::File create (const juce::File& folder, const juce::String& stem);

    static void forget (const juce::File& file);

    /** Deletes the file and forgets it. */
    static void remove (const juce::File& file);

    static constexpr int capacity = 160;
};
