/*
 * Converts float samples to left-justified 32-bit integers, a piece at a time, scaling by 2^(b-1)
 * and clamping to the format's range. A float writer gets the buffer as it is.
 */
#include "tools/render/ExactWavWriter.h"

#include <algorithm>
#include <cmath>

ExactWavWriter::ExactWavWriter (juce::AudioFormatWriter& w, int channels, int largestCount)
    : writer (w), samples (static_cast<size_t> (channels), std::vector<int> (static_cast<size_t> (largestCount) + 1))
{
    for (auto& channel : samples)
        pointers.push_back (channel.data());
    // The trailing null ends the list of channel pointers given to the writer.
    pointers.push_back (nullptr);
}

bool ExactWavWriter::write (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    if (writer.isFloatingPoint())
        return count <= 0 || writer.writeFromAudioSampleBuffer (buffer, start, count);

    const auto bits = writer.getBitsPerSample();
    const auto fullScale = std::ldexp (1.0, bits - 1);
    const auto highest = static_cast<long> (fullScale) - 1;
    // The piece size equals largestCount.
    const auto room = static_cast<int> (samples.front().size()) - 1;

    for (int done = 0; done < count;)
    {
        const auto piece = std::min (room, count - done);
        for (size_t ch = 0; ch < samples.size(); ++ch)
        {
            const auto* in = buffer.getReadPointer (static_cast<int> (ch), start + done);
            for (int i = 0; i < piece; ++i)
            {
                // For 16 bits, fullScale is 32768 and highest is 32767. So 1.0 clamps to 32767 and
                // -1.0 gives -32768, each then shifted left by 16.
                const auto step = std::clamp (std::lrint (static_cast<double> (in[i]) * fullScale), -highest - 1, highest);
                samples[ch][static_cast<size_t> (i)] = static_cast<int> (step) * (1 << (32 - bits));  // left-justified 32-bit
            }
        }
        if (! writer.write (pointers.data(), piece))
            return false;
        done += piece;
    }
    return true;
}
