/*
 * Resamples a stereo pair by windowed-sinc interpolation at a fixed speed: prepare fills a table
 * with one row of taps per phase, push keeps each channel's latest taps samples in a doubled
 * history, and process takes input whenever the position asks for it, then one inner product per
 * output and channel.
 */
#include "dsp/PolyphaseSinc.h"

#include "dsp/DotProduct.h"

#include <algorithm>
#include <cmath>

namespace orveldsp
{

void PolyphaseSinc::prepare (double speed, double startPosition)
{
    position.prepare (speed, startPosition);
    const auto phases = position.phaseCount();
    table.assign (static_cast<size_t> (phases * taps), 0.0f);

    for (int k = 0; k < phases; ++k)
    {
        // Phase k reads at the start position's fraction advanced by k/phases, wrapped into [0,
        // 1): start 1.0 with 4 phases gives 0.75 for k = 3.
        auto offset = startPosition + static_cast<double> (k) / phases;
        offset -= std::floor (offset);
        WindowedSincKernel::coefficientsAt (static_cast<float> (offset), table.data() + static_cast<size_t> (k * taps));
    }

    reset();
}

void PolyphaseSinc::reset() noexcept
{
    historyL.fill (0.0f);
    historyR.fill (0.0f);
    oldest = 0;
    position.reset();
}

void PolyphaseSinc::push (float left, float right) noexcept
{
    // Each sample goes in twice, taps apart, so the taps samples from oldest on lie contiguous and
    // in order.
    historyL[static_cast<size_t> (oldest)] = historyL[static_cast<size_t> (oldest + taps)] = left;
    historyR[static_cast<size_t> (oldest)] = historyR[static_cast<size_t> (oldest + taps)] = right;
    if (++oldest == taps)
        oldest = 0;
}

int PolyphaseSinc::process (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept
{
    int used = 0;
    for (int i = 0; i < count; ++i)
    {
        while (position.needsSample())
        {
            push (inL[used], inR != nullptr ? inR[used] : 0.0f);
            ++used;
            position.tookSample();
        }

        const float* coefficients = nullptr;
        if (position.phaseCount() > 0)
        {
            coefficients = table.data() + static_cast<size_t> (position.phase() * taps);
        }
        else
        {
            WindowedSincKernel::coefficientsAt (static_cast<float> (position.offset()), scratch.data());
            coefficients = scratch.data();
        }
        position.advance();

        outL[i] = dotProduct (coefficients, historyL.data() + oldest, taps);
        if (outR != nullptr)
            outR[i] = dotProduct (coefficients, historyR.data() + oldest, taps);
    }
    return used;
}

} // namespace orveldsp
