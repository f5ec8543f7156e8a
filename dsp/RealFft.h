#pragma once

#include "dsp/ComplexFft.h"

#include <vector>

namespace wrtx
{

/** A real FFT of N samples computed as a complex FFT of N/2 (the even samples as the real parts,
    the odd ones as the imaginary parts) and one pass that separates them: half the work of the
    framework's real transform, which runs a complex one of N. Spectra are N/2 + 1 bins, kept as
    separate real and imaginary arrays so that products over them vectorise.

    Owns its scratch: one instance per thread. Nothing allocates after construction. */
class RealFft
{
public:
    /** N = 2^order, order at least 2. Allocates. */
    explicit RealFft (int order);

    /** The order of the smallest power of two that holds `size` samples. */
    static int orderFor (int size) noexcept
    {
        auto order = 0;
        while ((1 << order) < size)
            ++order;
        return order;
    }

    int size() const noexcept { return n; }
    int bins() const noexcept { return n / 2 + 1; }

    /** N samples in, N/2 + 1 bins out. */
    void forward (const float* samples, float* re, float* im) noexcept;

    /** N/2 + 1 bins in (the imaginary parts of the first and last are ignored), N samples out,
        scaled so that inverse (forward (x)) = x. */
    void inverse (const float* re, const float* im, float* samples) noexcept;

private:
    int n, half;
    ComplexFft fft;
    std::vector<float> twiddleRe, twiddleIm;  // e^(-2 pi i k / N), k <= N/2 (-1 at N/2)
    std::vector<float> packedRe, packedIm, spectrumRe, spectrumIm;
};

} // namespace wrtx
