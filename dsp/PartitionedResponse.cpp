/*
 * Turns an impulse response into the spectra of a partitioned convolution. The response is made
 * stereo (a mono response is used on both sides) and normalised. Its first samples, up to the
 * layout's small span, are cut into small blocks and the rest into large ones; each block is
 * zero-padded to twice its size and transformed. Blocks that are all zero keep empty spectra. make
 * picks the layout for a rate, builds one FFT per block size and shares the result as const.
 */
#include "dsp/PartitionedResponse.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace wrtx
{

namespace
{
    // In the order and the precision the framework's convolution used, so that responses keep
    // their level exactly.
    void normalise (juce::AudioBuffer<float>& h)
    {
        auto largest = 0.0f;
        for (int ch = 0; ch < h.getNumChannels(); ++ch)
        {
            const auto* x = h.getReadPointer (ch);
            largest = std::max (largest, std::accumulate (x, x + h.getNumSamples(), 0.0f, [] (float sum, float s) { return sum + s * s; }));
        }
        // Each channel's energy is its sum of squares; the factor brings the square root of the
        // larger energy to 0.125, so energy 4 gives a factor of 0.0625. Responses below 1e-8 stay
        // unscaled.
        const auto factor = largest < 1e-8f ? 1.0f : 0.125f / std::sqrt (largest);
        for (int ch = 0; ch < h.getNumChannels(); ++ch)
            juce::FloatVectorOperations::multiply (h.getWritePointer (ch), factor, h.getNumSamples());
    }

    bool silent (const juce::AudioBuffer<float>& h, int start, int count)
    {
        for (int ch = 0; ch < h.getNumChannels(); ++ch)
            for (int i = start; i < start + count; ++i)
                if (h.getSample (ch, i) != 0.0f)
                    return false;
        return true;
    }
} // namespace

PartitionedResponse::Layout PartitionedResponse::Layout::forRate (double sampleRate) noexcept
{
    Layout layout;
    // The large block is about a twelfth of a second, rounded up to a power of two within
    // 1024..16384: 48000 Hz wants 4000 and gets 4096, and 192000 Hz wants 16000 and gets 16384.
    const auto wanted = std::max (1.0, sampleRate / 12.0);
    layout.largeBlock = std::clamp (1 << static_cast<int> (std::ceil (std::log2 (wanted))), 1024, 16384);
    return layout;
}

PartitionedResponse::PartitionedResponse (const juce::AudioBuffer<float>& response, const Layout& layout, RealFft& smallFft,
                                          RealFft& largeFft)
{
    // The buffer is at least one sample long; min picks channel 0 for both sides when the response
    // is mono.
    juce::AudioBuffer<float> h (2, std::max (1, response.getNumSamples()));
    h.clear();
    for (int ch = 0; ch < 2; ++ch)
        h.copyFrom (ch, 0, response, std::min (ch, response.getNumChannels() - 1), 0, response.getNumSamples());
    normalise (h);

    samples = h.getNumSamples();
    // Ceiling division over the part of the response inside the small span.
    numSmall = (std::min (samples, layout.smallSpan()) + layout.smallBlock - 1) / layout.smallBlock;
    numLarge = layout.largePartitionsFor (samples);

    smallSpectra.assign (2, std::vector<Spectrum> (static_cast<size_t> (numSmall)));
    largeSpectra.assign (2, std::vector<Spectrum> (static_cast<size_t> (numLarge)));

    for (int p = 0; p < numSmall; ++p)
        transform (h, p * layout.smallBlock, layout.smallBlock, smallFft, smallSpectra, p);
    for (int p = 0; p < numLarge; ++p)
        transform (h, layout.smallSpan() + p * layout.largeBlock, layout.largeBlock, largeFft, largeSpectra, p);
}

std::shared_ptr<const PartitionedResponse> PartitionedResponse::make (const juce::AudioBuffer<float>& response, double sampleRate)
{
    const auto layout = Layout::forRate (sampleRate);
    RealFft small (RealFft::orderFor (2 * layout.smallBlock)), large (RealFft::orderFor (2 * layout.largeBlock));
    return std::make_shared<const PartitionedResponse> (response, layout, small, large);
}

void PartitionedResponse::transform (const juce::AudioBuffer<float>& h, int start, int block, RealFft& fft,
                                     std::vector<std::vector<Spectrum>>& into, int partition)
{
    // The last partition may be shorter than its block. padded is shared by both channels and only
    // its first count samples are ever written, so its tail stays zero.
    const auto count = std::min (block, h.getNumSamples() - start);
    if (count <= 0 || silent (h, start, count))
        return;

    // Zero-padded to twice the block: the second half of each circular product is the linear one.
    std::vector<float> padded (static_cast<size_t> (2 * block), 0.0f);
    for (int ch = 0; ch < 2; ++ch)
    {
        std::copy_n (h.getReadPointer (ch, start), count, padded.begin());
        auto& s = into[static_cast<size_t> (ch)][static_cast<size_t> (partition)];
        s.re.resize (static_cast<size_t> (fft.bins()));
        s.im.resize (static_cast<size_t> (fft.bins()));
        fft.forward (padded.data(), s.re.data(), s.im.data());
    }
}

bool PartitionedResponse::hasSmallLevel() const noexcept
{
    // True as soon as small() gives a non-null partition for channel 0.
    for (int p = 0; p < numSmall; ++p)
        if (small (0, p) != nullptr)
            return true;
    return false;
}

} // namespace wrtx
