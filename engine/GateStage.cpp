#include "engine/GateStage.h"

#include <algorithm>

namespace wrtx
{

namespace
{
    // A threshold of -55 dB (the control reads dB + 100), a 100 ms release, the band filter at its
    // lowest (1 Hz: the whole voice), fully gated.
    constexpr double gateThreshold = 45.0, gateReleaseMs = 100.0, gateFilter = 0.0, gateMix = 100.0;
    constexpr int gateMode = 1;
} // namespace

void GateStage::prepare (const StageSetup& setup)
{
    sampleRate = setup.sampleRate;
}

void GateStage::reset() noexcept
{
    gate.resetFor (sampleRate);
    gate.configure (gateThreshold, gateReleaseMs, gateFilter, gateMix, gateMode);
}

void GateStage::process (Chunk& chunk) noexcept
{
    auto* voice = chunk.voice;
    const auto n = chunk.n;
    for (int start = 0; start < n; start += piece)
    {
        const auto count = std::min (piece, n - start);

        for (int i = 0; i < count; ++i)
            in[0][static_cast<size_t> (i)] = in[1][static_cast<size_t> (i)] = static_cast<double> (voice[start + i]);

        gate.process (in[0].data(), in[1].data(), out[0].data(), out[1].data(), count);

        for (int i = 0; i < count; ++i)
            voice[start + i] = static_cast<float> (out[0][static_cast<size_t> (i)]);
    }
}

} // namespace wrtx
