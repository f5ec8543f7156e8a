/*
 * Walks a WAV or RF64 file's chunk list once when opened and records where each iXML or axml chunk
 * that is too large or fails the XML check starts, then rewinds. Every later read passes through
 * unchanged except that those chunks' four id bytes read as "JUNK". Sizes, positions and audio are
 * untouched.
 */
#include "tools/render/GuardedWavStream.h"

#include "presets/XmlGuard.h"

#include <algorithm>

namespace
{
    // Larger XML than a recorder writes is not read into memory to be checked; it is hidden.
    constexpr juce::int64 largestCheckedChunk = 16 * 1024 * 1024;
} // namespace

GuardedWavStream::GuardedWavStream (const juce::File& file) : in (file)
{
    if (in.openedOk())
        findUnsafeChunks();
    // Rewinds so the reader starts at the first byte, whether or not the scan ran.
    in.setPosition (0);
}

void GuardedWavStream::findUnsafeChunks()
{
    char kind[4] {}, riffSize[4] {}, form[4] {};
    if (in.read (kind, 4) != 4 || in.read (riffSize, 4) != 4 || in.read (form, 4) != 4)
        return;
    const juce::String container (kind, 4), type (form, 4);
    if ((container != "RIFF" && container != "RF64") || type != "WAVE")
        return;

    const auto total = in.getTotalLength();
    juce::int64 dataSize = -1;  // an RF64 file's, from its ds64 chunk
    // Each chunk header takes 8 bytes, so the walk stops where fewer remain.
    for (juce::int64 position = 12; position + 8 <= total;)
    {
        in.setPosition (position);
        char id[4] {};
        if (in.read (id, 4) != 4)
            return;
        // Chunk sizes are unsigned 32-bit, and widening first keeps sizes above 2^31 positive.
        auto size = static_cast<juce::int64> (static_cast<juce::uint32> (in.readInt()));
        const juce::String name (id, 4);

        if (name == "ds64" && size >= 16)
        {
            in.skipNextBytes (8);  // the RIFF size
            dataSize = in.readInt64();
        }
        else if (name == "data" && size == 0xffffffff && dataSize >= 0)
            size = dataSize;
        else if (name == "iXML" || name == "axml")
        {
            auto safe = size <= largestCheckedChunk;
            if (safe)
            {
                juce::MemoryBlock text;
                safe = in.readIntoMemoryBlock (text, static_cast<ssize_t> (size)) == static_cast<size_t> (size)
                       && XmlGuard::isSafeToParse (static_cast<const char*> (text.getData()), text.getSize());
            }
            if (! safe)
            {
                hiddenAt.push_back (position);
                hidden.add (name);
            }
        }
        // For example, a 13-byte chunk at 12 moves the walk to 12 + 8 + 13 + 1 = 34.
        position += 8 + size + (size & 1);  // chunks are padded to an even size
    }
}

int GuardedWavStream::read (void* destination, int maxBytes)
{
    const auto from = in.getPosition();
    const auto got = in.read (destination, maxBytes);
    // Replaces only the id bytes that fall inside this read, so a read that starts part-way into
    // an id gets the matching letters. For an id at 100, a read from 102 gets "NK".
    for (const auto at : hiddenAt)
        for (juce::int64 i = std::max (at, from); i < std::min (at + 4, from + got); ++i)
            static_cast<char*> (destination)[i - from] = "JUNK"[i - at];
    return got;
}
