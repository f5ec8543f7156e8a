#pragma once

namespace orveldsp
{

/** Σ a[i]·b[i] over n samples, n a multiple of 8. Eight running sums let the compiler use vector
    instructions; the order of summation is therefore not the plain one (differences stay near the
    float rounding, far below -120 dB). */
inline float dotProduct (const float* a, const float* b, int n) noexcept
{
    float sums[8] {};
    for (int i = 0; i < n; i += 8)
        for (int j = 0; j < 8; ++j)
            sums[j] += a[i + j] * b[i + j];
    return ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
}

} // namespace orveldsp
