/*
 * Counts the frames really present in a WAV or AIFF file. The first twelve bytes name the
 * container, and dataStart walks the chunks to the start of the sample data. The bytes from there
 * to the file's end, divided by the frame size, cap the promised count, and any unknown layout
 * returns the promised count unchanged.
 */
#include "tools/render/AudioFileExtent.h"

#include <algorithm>

namespace
{
    // Where the sample data starts, walking the chunks from offset 12 of a RIFF/RF64 or FORM file.
    juce::int64 dataStart (juce::InputStream& in, bool bigEndian)
    {
        const auto total = in.getTotalLength();
        juce::int64 position = 12;
        while (position + 8 <= total)
        {
            in.setPosition (position);
            char id[4] {};
            if (in.read (id, 4) != 4)
                return -1;
            // Read as unsigned 32-bit, so a large size never turns negative.
            const auto size = static_cast<juce::int64> (static_cast<juce::uint32> (bigEndian ? in.readIntBigEndian() : in.readInt()));
            const juce::String name (id, 4);

            if (! bigEndian && name == "data")
                return position + 8;

            if (bigEndian && name == "SSND")
            {
                const auto offset = static_cast<juce::int64> (static_cast<juce::uint32> (in.readIntBigEndian()));
                // Sample data follows the chunk header, then the offset and block-size fields,
                // then offset bytes.
                return position + 16 + offset;
            }

            position += 8 + size + (size & 1);  // chunks are padded to an even size
        }
        return -1;
    }
} // namespace

juce::int64 AudioFileExtent::framesPresent (const juce::File& file, juce::int64 promised, int bytesPerFrame)
{
    juce::FileInputStream in (file);
    if (! in.openedOk() || bytesPerFrame <= 0)
        return promised;

    char kind[4] {}, form[4] {};
    in.read (kind, 4);
    in.skipNextBytes (4);
    in.read (form, 4);
    const juce::String container (kind, 4), type (form, 4);

    juce::int64 start = -1;
    if ((container == "RIFF" || container == "RF64") && type == "WAVE")
        start = dataStart (in, false);
    else if (container == "FORM" && (type == "AIFF" || type == "AIFC"))
        start = dataStart (in, true);

    if (start < 0)
        return promised;

    const auto bytes = std::max<juce::int64> (0, file.getSize() - start);
    // With 1000 bytes after the start and 4 bytes a frame this gives 250 frames, or fewer if fewer
    // were promised.
    return std::min (promised, bytes / bytesPerFrame);
}
