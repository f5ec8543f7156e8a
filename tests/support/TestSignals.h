#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace wrtx::testing
{

/** Index of the first sample whose magnitude reaches the threshold, or -1. */
inline int firstSampleAbove (const float* samples, int count, float threshold)
{
    for (int i = 0; i < count; ++i)
        if (std::abs (samples[i]) >= threshold)
            return i;
    return -1;
}

/** A reproducible noise burst, so that delays show sample for sample. */
inline void fillWithNoise (juce::AudioBuffer<float>& buffer, int seed)
{
    juce::Random random (seed);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() * 1.6f - 0.8f);
}

/** Reproducible white noise between -amplitude and +amplitude. */
inline std::vector<float> noiseSamples (size_t length, int seed, float amplitude)
{
    juce::Random random (seed);
    std::vector<float> samples (length);
    for (auto& sample : samples)
        sample = random.nextFloat() * (2.0f * amplitude) - amplitude;
    return samples;
}

} // namespace wrtx::testing
