#pragma once

#include "dsp/RealFft.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace wrtx
{

/** A stereo impulse response cut into the partitions of a two-level convolution and transformed,
    ready for the audio thread: the first two `largeBlock`s in partitions of `smallBlock`, the
    rest in partitions of `largeBlock`. Partitions that are all zero (the swell's silent lead) keep
    no spectrum and cost nothing to convolve.

    The response is normalised as the convolution always did it: by 0.125 over the square root of
    the larger channel's energy (no change for a silent one). Built off the audio thread. */
class PartitionedResponse
{
public:
    struct Layout
    {
        int smallBlock = 512;
        int largeBlock = 4096;  // a multiple of smallBlock

        /** The large partition for a rate: about 1/12 s, a power of two from 1024 on. */
        static Layout forRate (double sampleRate) noexcept;

        /** The small level covers two large blocks, so that the large level's work for a block
            can be spread over the block before it. */
        int smallSpan() const noexcept { return 2 * largeBlock; }
        int smallPartitions() const noexcept { return smallSpan() / smallBlock; }
        int largePartitionsFor (int length) const noexcept
        {
            return length > smallSpan() ? (length - smallSpan() + largeBlock - 1) / largeBlock : 0;
        }
    };

    /** Allocates; `smallFft` and `largeFft` are of twice the two block sizes and belong to the
        calling thread. */
    PartitionedResponse (const juce::AudioBuffer<float>& response, const Layout& layout, RealFft& smallFft, RealFft& largeFft);

    /** Allocates: the response in the layout for the rate, with transforms of the call's own. */
    static std::shared_ptr<const PartitionedResponse> make (const juce::AudioBuffer<float>& response, double sampleRate);

    struct Spectrum
    {
        std::vector<float> re, im;
    };

    /** The partition's spectrum in one channel, or null where both channels are silent. */
    const Spectrum* small (int channel, int partition) const noexcept { return find (smallSpectra, channel, partition); }
    const Spectrum* large (int channel, int partition) const noexcept { return find (largeSpectra, channel, partition); }

    int smallPartitions() const noexcept { return numSmall; }
    int largePartitions() const noexcept { return numLarge; }
    int length() const noexcept { return samples; }
    bool hasSmallLevel() const noexcept;

private:
    static const Spectrum* find (const std::vector<std::vector<Spectrum>>& spectra, int channel, int partition) noexcept
    {
        const auto& s = spectra[static_cast<size_t> (channel)][static_cast<size_t> (partition)];
        return s.re.empty() ? nullptr : &s;
    }

    static void transform (const juce::AudioBuffer<float>& h, int start, int block, RealFft& fft,
                           std::vector<std::vector<Spectrum>>& into, int partition);

    int samples = 0, numSmall = 0, numLarge = 0;
    std::vector<std::vector<Spectrum>> smallSpectra, largeSpectra;  // [channel][partition]
};

} // namespace wrtx
