/*
 * Judges input files by name when planning a batch, and by their first bytes after every reader
 * refuses one, giving each unread file a sentence for its report row. FLAC gets its own sentence
 * either way.
 */
#include "tools/render/InputFormats.h"

#include "tools/render/QuotedPath.h"

namespace
{
    juce::String extensionOf (const juce::String& fileName)
    {
        // The leading "/" turns a bare name into a path, so the extension is the part after its
        // last dot, lowercased to match any case.
        return juce::File::createFileWithoutCheckingPath ("/" + fileName).getFileExtension().toLowerCase();
    }

    juce::String flacNotRead (const juce::File& input)
    {
        return "The input file " + quoted (input) + " is FLAC audio, which the renderer does not read.";
    }
} // namespace

bool InputFormats::isReadName (const juce::String& fileName)
{
    static const juce::StringArray extensions { ".wav", ".wave", ".bwf", ".aif", ".aiff", ".aifc" };
    return extensions.contains (extensionOf (fileName));
}

juce::String InputFormats::problemByName (const juce::File& input)
{
    const auto name = input.getFileName();
    if (isReadName (name))
        return {};
    if (extensionOf (name) == ".flac")
        return flacNotRead (input);
    return "The input file " + quoted (input) + " is not an audio file the renderer reads (WAV, BWF or AIFF).";
}

juce::String InputFormats::problemByContent (const juce::File& input)
{
    char magic[4] {};
    juce::FileInputStream stream (input);
    // Only a file that opens, yields four bytes and starts with "fLaC" is called FLAC. Shorter or
    // other files get the general sentence.
    if (stream.openedOk() && stream.read (magic, 4) == 4 && juce::String (magic, 4) == "fLaC")
        return flacNotRead (input);
    return "The input file " + quoted (input) + " is not a WAV or AIFF audio file.";
}
