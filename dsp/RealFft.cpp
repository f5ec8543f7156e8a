#include "dsp/RealFft.h"

#include <cmath>

namespace wrtx
{

RealFft::RealFft (int order)
    : n (1 << order), half (1 << (order - 1)), fft (order - 1),
      twiddle (static_cast<size_t> (half)), packedRe (static_cast<size_t> (half)), packedIm (static_cast<size_t> (half)),
      spectrumRe (static_cast<size_t> (half)), spectrumIm (static_cast<size_t> (half))
{
    for (int k = 0; k < half; ++k)
    {
        const auto phase = -2.0 * M_PI * k / n;
        twiddle[static_cast<size_t> (k)] = { static_cast<float> (std::cos (phase)), static_cast<float> (std::sin (phase)) };
    }
}

void RealFft::forward (const float* samples, float* re, float* im) noexcept
{
    for (int m = 0; m < half; ++m)
    {
        packedRe[static_cast<size_t> (m)] = samples[2 * m];
        packedIm[static_cast<size_t> (m)] = samples[2 * m + 1];
    }

    fft.perform (packedRe.data(), packedIm.data(), spectrumRe.data(), spectrumIm.data(), false);
    const auto spectrum = [this] (int k) { return std::complex<float> (spectrumRe[static_cast<size_t> (k)], spectrumIm[static_cast<size_t> (k)]); };

    // Z = FFT(even) + i FFT(odd): E[k] = (Z[k] + conj Z[M-k]) / 2, O[k] = (Z[k] - conj Z[M-k]) / 2i,
    // X[k] = E[k] + w^k O[k].
    for (int k = 0; k <= half; ++k)
    {
        const auto z = spectrum (k == half ? 0 : k);
        const auto zm = std::conj (spectrum (k == 0 ? 0 : half - k));
        const auto even = 0.5f * (z + zm);
        const auto odd = std::complex<float> (0.0f, -0.5f) * (z - zm);
        const auto w = k == half ? std::complex<float> (-1.0f, 0.0f) : twiddle[static_cast<size_t> (k)];
        const auto x = even + w * odd;
        re[k] = x.real();
        im[k] = x.imag();
    }
}

void RealFft::inverse (const float* re, const float* im, float* samples) noexcept
{
    // Back to Z[k] = E[k] + i O[k], E[k] = (X[k] + conj X[M-k]) / 2, O[k] = (X[k] - conj X[M-k]) / (2 w^k).
    for (int k = 0; k < half; ++k)
    {
        const std::complex<float> x (re[k], k == 0 ? 0.0f : im[k]);
        const auto mk = half - k;
        const std::complex<float> xm (re[mk], mk == half ? 0.0f : -im[mk]);
        const auto even = 0.5f * (x + xm);
        const auto odd = 0.5f * (x - xm) * std::conj (twiddle[static_cast<size_t> (k)]);
        const auto z = even + std::complex<float> (0.0f, 1.0f) * odd;
        packedRe[static_cast<size_t> (k)] = z.real();
        packedIm[static_cast<size_t> (k)] = z.imag();
    }

    fft.perform (packedRe.data(), packedIm.data(), spectrumRe.data(), spectrumIm.data(), true);  // scaled by 1 / (N/2)

    for (int m = 0; m < half; ++m)
    {
        samples[2 * m] = spectrumRe[static_cast<size_t> (m)];
        samples[2 * m + 1] = spectrumIm[static_cast<size_t> (m)];
    }
}

} // namespace wrtx
