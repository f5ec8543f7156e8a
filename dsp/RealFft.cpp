#include "dsp/RealFft.h"

#include <cmath>

namespace wrtx
{

namespace
{
    // The separating and joining passes spelled out in real arithmetic, one line per complex
    // operation of the formulas in the comments below, in their order (products by 0 and 1
    // included, since they decide the signs of zeros): the same floats as the complex type gives,
    // in loops that vectorise.

    // X[k] from Z[k] = (zr, zi), Z[M-k] = (mr, mi) and w^k = (wr, wi).
    inline void separate (float zr, float zi, float mr, float mi, float wr, float wi, float& xr, float& xi) noexcept
    {
        const auto cr = mr, ci = -mi;                                // conj Z[M-k]
        const auto er = (zr + cr) * 0.5f, ei = (zi + ci) * 0.5f;     // E = (Z + conj Z[M-k]) / 2
        const auto dr = zr - cr, di = zi - ci;
        const auto or_ = 0.0f * dr - -0.5f * di, oi = 0.0f * di + -0.5f * dr;  // O = -i/2 (Z - conj Z[M-k])
        xr = er + (wr * or_ - wi * oi);                              // X = E + w O
        xi = ei + (wr * oi + wi * or_);
    }

    // Z[k] from X[k] = (xr, xi), X[M-k] = (mr, mi) and w^k = (wr, wi).
    inline void join (float xr, float xi, float mr, float mi, float wr, float wi, float& zr, float& zi) noexcept
    {
        const auto cr = mr, ci = -mi;                                // conj X[M-k]
        const auto er = (xr + cr) * 0.5f, ei = (xi + ci) * 0.5f;     // E = (X + conj X[M-k]) / 2
        const auto hr = (xr - cr) * 0.5f, hi = (xi - ci) * 0.5f;
        const auto vr = wr, vi = -wi;                                // conj w
        const auto or_ = hr * vr - hi * vi, oi = hr * vi + hi * vr;  // O = (X - conj X[M-k]) / 2 conj w
        zr = er + (0.0f * or_ - 1.0f * oi);                          // Z = E + i O
        zi = ei + (0.0f * oi + 1.0f * or_);
    }
} // namespace

RealFft::RealFft (int order)
    : n (1 << order), half (1 << (order - 1)), fft (order - 1),
      twiddleRe (static_cast<size_t> (half + 1)), twiddleIm (static_cast<size_t> (half + 1)),
      packedRe (static_cast<size_t> (half)), packedIm (static_cast<size_t> (half)),
      spectrumRe (static_cast<size_t> (half)), spectrumIm (static_cast<size_t> (half))
{
    for (int k = 0; k < half; ++k)
    {
        const auto phase = -2.0 * M_PI * k / n;
        twiddleRe[static_cast<size_t> (k)] = static_cast<float> (std::cos (phase));
        twiddleIm[static_cast<size_t> (k)] = static_cast<float> (std::sin (phase));
    }
    twiddleRe[static_cast<size_t> (half)] = -1.0f;
    twiddleIm[static_cast<size_t> (half)] = 0.0f;
}

void RealFft::forward (const float* samples, float* __restrict re, float* __restrict im) noexcept
{
    for (int m = 0; m < half; ++m)
    {
        packedRe[static_cast<size_t> (m)] = samples[2 * m];
        packedIm[static_cast<size_t> (m)] = samples[2 * m + 1];
    }

    fft.perform (packedRe.data(), packedIm.data(), spectrumRe.data(), spectrumIm.data(), false);

    // Z = FFT(even) + i FFT(odd): E[k] = (Z[k] + conj Z[M-k]) / 2, O[k] = (Z[k] - conj Z[M-k]) / 2i,
    // X[k] = E[k] + w^k O[k]; Z[M] is Z[0].
    const auto* __restrict zr = spectrumRe.data();
    const auto* __restrict zi = spectrumIm.data();
    const auto* __restrict wr = twiddleRe.data();
    const auto* __restrict wi = twiddleIm.data();
    separate (zr[0], zi[0], zr[0], zi[0], wr[0], wi[0], re[0], im[0]);
    const auto* __restrict mirrorR = zr + half;  // Z[M-k] at mirrorR[-k]
    const auto* __restrict mirrorI = zi + half;
    for (int k = 1; k < half; ++k)
        separate (zr[k], zi[k], mirrorR[-k], mirrorI[-k], wr[k], wi[k], re[k], im[k]);
    separate (zr[0], zi[0], zr[0], zi[0], wr[half], wi[half], re[half], im[half]);
}

void RealFft::inverse (const float* __restrict re, const float* __restrict im, float* samples) noexcept
{
    // Back to Z[k] = E[k] + i O[k], E[k] = (X[k] + conj X[M-k]) / 2, O[k] = (X[k] - conj X[M-k]) / (2 w^k),
    // the imaginary parts of X[0] and X[M] taken as 0.
    auto* __restrict pr = packedRe.data();
    auto* __restrict pi = packedIm.data();
    const auto* __restrict wr = twiddleRe.data();
    const auto* __restrict wi = twiddleIm.data();
    join (re[0], 0.0f, re[half], -0.0f, wr[0], wi[0], pr[0], pi[0]);  // conj X[M] = (X[M], +0)
    const auto* __restrict mirrorR = re + half;  // X[M-k] at mirrorR[-k]
    const auto* __restrict mirrorI = im + half;
    for (int k = 1; k < half; ++k)
        join (re[k], im[k], mirrorR[-k], mirrorI[-k], wr[k], wi[k], pr[k], pi[k]);

    fft.perform (packedRe.data(), packedIm.data(), spectrumRe.data(), spectrumIm.data(), true);  // scaled by 1 / (N/2)

    for (int m = 0; m < half; ++m)
    {
        samples[2 * m] = spectrumRe[static_cast<size_t> (m)];
        samples[2 * m + 1] = spectrumIm[static_cast<size_t> (m)];
    }
}

} // namespace wrtx
