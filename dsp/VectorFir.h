#pragma once

#include <vector>

namespace orveldsp
{

/** A FIR filter computing what the framework's single-sample FIR computes with the same
    coefficients, as one vectorised inner product per sample (taps padded with zeros to a multiple
    of 8, history kept twice so that a window never wraps). */
class VectorFir
{
public:
    /** Takes the coefficients (newest sample's first) and clears the state. Allocates. */
    void prepare (const float* coefficients, int count);

    void reset() noexcept;

    float processSample (float sample) noexcept;

    bool exists() const noexcept { return length > 0; }

private:
    std::vector<float> taps, history;
    int length = 0, newest = 0;
};

} // namespace orveldsp
