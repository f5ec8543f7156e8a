/*
 * Runs an FIR filter as one inner product per sample over a history stored twice, so the newest
 * `length` samples always lie side by side. prepare must come before processSample.
 */
#include "dsp/VectorFir.h"

#include "dsp/DotProduct.h"

#include <algorithm>

namespace orveldsp
{

void VectorFir::prepare (const float* coefficients, int count)
{
    // Rounds up to a multiple of 8 with zero taps: 13 coefficients give 16.
    length = count <= 0 ? 0 : (count + 7) / 8 * 8;
    taps.assign (static_cast<size_t> (length), 0.0f);
    if (count > 0)
        std::copy (coefficients, coefficients + count, taps.begin());
    history.assign (static_cast<size_t> (2 * length), 0.0f);
    reset();
}

void VectorFir::reset() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    newest = 0;
}

float VectorFir::processSample (float sample) noexcept
{
    if (length == 0)
        return sample;

    newest = newest == 0 ? length - 1 : newest - 1;
    // Writing both copies keeps history[newest, newest + length) contiguous, newest sample first,
    // which matches the order of the taps.
    history[static_cast<size_t> (newest)] = history[static_cast<size_t> (newest + length)] = sample;
    return dotProduct (taps.data(), history.data() + newest, length);
}

} // namespace orveldsp
