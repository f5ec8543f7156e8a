#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

/** Writes float samples into a WAV writer so that fixed-point files hold exactly the samples the
    framework's readers give back. JUCE's float-to-integer writer scales by 2^(b-1) - 1 while its
    readers divide by 2^(b-1), so every pass through a fixed-point file would move loud samples by
    one step; scaling by 2^(b-1) both ways makes a render at MIX 0 hand back exactly the samples
    it was given. Float output goes through unchanged. */
class ExactWavWriter
{
public:
    ExactWavWriter (juce::AudioFormatWriter& writer, int channels, int largestCount);

    /** `count` samples of each channel from `start`; `largestCount` is only the size of the
        pieces it converts at a time. */
    bool write (const juce::AudioBuffer<float>& buffer, int start, int count);

private:
    juce::AudioFormatWriter& writer;
    std::vector<std::vector<int>> samples;
    std::vector<const int*> pointers;
};
