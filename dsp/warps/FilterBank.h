#pragma once

#include "dsp/warps/Tables.h"

#include <array>
#include <cstddef>

namespace warps
{

/** Downsampling by R through an FIR low-pass, keeping its history across blocks. */
template <size_t Factor, size_t Taps>
struct Decimator
{
    static constexpr int maxInput = 96;

    std::array<float, Taps - Factor + maxInput> line {};  // the history, then the block
    std::array<std::array<float, (Taps - Factor + maxInput) / Factor>, Factor> phases {};

    /** n inputs (a multiple of Factor, at most maxInput) to n / Factor outputs. */
    void process (const float* in, float* out, int n, const std::array<float, Taps>& h) noexcept;
};

/** Upsampling by R: zero insertion, the newest sample first in its group, filtered with R x h. */
template <size_t Factor, size_t Taps>
struct Interpolator
{
    std::array<float, Taps / Factor> history {};  // history[0] the newest input

    /** n inputs to n x Factor outputs. */
    void process (const float* in, float* out, int n, const std::array<float, Taps>& h) noexcept;
};

/** Splits a 96 kHz signal into the vocoder's 20 bands (the low ones at 8 and 32 kHz) and puts
    them back together. */
class FilterBank
{
public:
    static constexpr int maxBlock = 96;

    struct Section
    {
        float a = 0.0f, b = 0.0f, previousInput = 0.0f;
    };

    struct Band
    {
        int group = 0;          // 0: 8 kHz, 1: 32 kHz, 2: 96 kHz
        float sampleRate = 0.0f;
        float postGain = 1.0f;
        float f1 = 0.0f, d1 = 0.0f, f2 = 0.0f, d2 = 0.0f;
        std::array<Section, 4> sections {};
        int decimation = 1;
        std::array<float, maxBlock> samples {};
        std::array<float, 256> delay {};
        int delaySize = 1;
        int delayIndex = 0;
    };

    void Init (float sampleRate) noexcept;
    void Analyze (const float* in, int n) noexcept;
    void Synthesize (float* out, int n) noexcept;

    /** The ring length that lines a band up with the slowest one (capped at 256 samples). */
    static int delaySizeFor (int band) noexcept;

    std::array<Band, numBands> bands {};

private:
    Decimator<3, 36> decimateTo32k;
    Decimator<4, 48> decimateTo8k;
    Interpolator<4, 48> interpolateTo32k;
    Interpolator<3, 36> interpolateTo96k;
    std::array<float, maxBlock / 3> at32k {};
    std::array<float, maxBlock / 12> at8k {};
};

} // namespace warps
