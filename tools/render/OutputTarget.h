#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Where a file the renderer makes goes, and how it gets there without harm. A regular file (new
    or existing, also behind a symbolic link) is written as a temporary file beside it and renamed
    over it once complete, keeping an existing file's permissions. A character device or a FIFO
    (/dev/null, a pipe to another program) is never replaced: the finished file is copied into it.
    Anything else (a folder, a block device, a socket) is refused. Temporary files are removed
    when the program is interrupted. */
class OutputTarget
{
public:
    /** What names a file of this kind: the extensions accepted (".wav", ...) and the format's name
        for the sentence that refuses another. */
    struct Format
    {
        juce::StringArray extensions;
        juce::String name;
    };
    static const Format wav;

    /** Checks the output and makes its temporary file. On a mistake returns nothing and sets
        `error` to one sentence. `input`, when given, must not be the output. */
    static std::optional<OutputTarget> prepare (const juce::File& output, const Format& format, const juce::File& input,
                                                juce::String& error);

    OutputTarget (OutputTarget&&) noexcept;
    OutputTarget& operator= (OutputTarget&&) = delete;
    ~OutputTarget();

    /** The temporary file to write into. */
    const juce::File& scratch() const noexcept { return temporary; }

    /** Puts the written file in place; one sentence on failure (and nothing changed). */
    juce::Result commit();

    /** Drops the temporary file: nothing of the output is made. */
    void discard();

    const juce::File& destination() const noexcept { return target; }

    /** True for a device or FIFO, which the file is copied into. */
    bool isStream() const noexcept { return stream; }

private:
    OutputTarget (juce::File target, juce::File temporary, bool stream, unsigned int mode);

    juce::File target, temporary;
    bool stream = false, done = false;
    unsigned int mode = 0;
};
