/*
 * Feeds the host stream to one or two WarpsHost instances at 96 kHz. run96 collects samples into
 * 60-sample frames per channel, processes each full frame and appends the result to a per-channel
 * ring, from which one sample is read per input sample. reset preloads the ring with 60 zeros so
 * reading does not run dry. process calls run96 directly, or hands it to the AtRate runner as its
 * callback. prepare must be called first, since it sizes the rings.
 */
#include "dsp/warps/WarpsBridge.h"

#include <algorithm>
#include <cmath>

namespace wrtx
{

void WarpsBridge::prepare (double sampleRate, int maxBlock, int numChannels, int extraLatency, bool fromRight)
{
    channels = std::clamp (numChannels, 1, 2);
    // The right input is a carrier only in mono; in stereo each host takes its own channel as
    // modulator and gets no carrier.
    carrierFromRight = channels == 1 && fromRight;

    atRate.prepare (sampleRate, 96000.0, extraLatency <= 0 ? blockSize : extraLatency + blockSize);

    // Room for the largest burst the runner can deliver in one piece (264 host samples' worth).
    ringSize = std::max (static_cast<int> (std::ceil (25344000.0 / std::max (sampleRate, 1.0))) + 16, maxBlock) + 128;
    for (auto& ring : outRing)
        ring.assign (static_cast<size_t> (ringSize), 0.0f);

    reset();
}

void WarpsBridge::reset() noexcept
{
    for (auto& host : hosts)
        host.reset();
    atRate.reset();

    for (auto& ring : outRing)
        std::fill (ring.begin(), ring.end(), 0.0f);
    for (auto& frame : frameIn)
        frame.fill (0.0f);

    framePos = 0;
    readPos = 0;
    // Sixty queued zeros give a one-block delay: the 60th sample completes a frame just as the
    // last zero is due, so available stays between 1 and 60 after each read.
    available = blockSize;
}

void WarpsBridge::run96 (float* left, float* right, int n) noexcept
{
    float* io[] { left, right };

    for (int i = 0; i < n; ++i)
    {
        for (int c = 0; c < channels; ++c)
            frameIn[static_cast<size_t> (c)][static_cast<size_t> (framePos)] = io[c][i];
        if (carrierFromRight)
            frameIn[1][static_cast<size_t> (framePos)] = right[i];

        if (++framePos == blockSize)
        {
            framePos = 0;
            for (int c = 0; c < channels; ++c)
            {
                const float* carrier = carrierFromRight ? frameIn[1].data() : nullptr;
                hosts[static_cast<size_t> (c)].process (carrier, frameIn[static_cast<size_t> (c)].data(), scratch.data(), nullptr);

                auto& ring = outRing[static_cast<size_t> (c)];
                for (int k = 0; k < blockSize; ++k)
                    ring[static_cast<size_t> ((readPos + available + k) % ringSize)] = scratch[static_cast<size_t> (k)];
            }

            if (available + blockSize <= ringSize)
                available += blockSize;
        }

        if (available < 1)
        {
            for (int c = 0; c < channels; ++c)
                io[c][i] = 0.0f;
            continue;
        }

        for (int c = 0; c < channels; ++c)
            io[c][i] = outRing[static_cast<size_t> (c)][static_cast<size_t> (readPos)];
        readPos = (readPos + 1) % ringSize;
        --available;
    }
}

void WarpsBridge::process (float* left, float* right, int n) noexcept
{
    if (! atRate.active)
    {
        run96 (left, right, n);
        return;
    }

    // The runner calls this on its 96 kHz blocks.
    auto inner = [this] (float* l, float* r, int count) { run96 (l, r, count); };

    // One vocoder on the left alone never hears the right: converting it would be wasted.
    const auto rightHeard = channels == 2 || carrierFromRight;
    atRate.process (left, rightHeard ? right : nullptr, left, rightHeard ? right : nullptr, n, inner);
}

} // namespace wrtx
