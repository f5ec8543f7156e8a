#include "dsp/warps/FilterBank.h"

#include <algorithm>

namespace warps
{

template <size_t Factor, size_t Taps>
void Decimator<Factor, Taps>::process (const float* in, float* out, int n, const std::array<float, Taps>& h) noexcept
{
    if (n % static_cast<int> (Factor) != 0)
        return;

    const auto outputs = static_cast<size_t> (n) / Factor;
    for (size_t m = 0; m < outputs; ++m)
    {
        // Shift in Factor new samples, the newest last.
        std::copy (history.begin() + Factor, history.end(), history.begin());
        for (size_t j = 0; j < Factor; ++j)
            history[Taps - Factor + j] = in[Factor * m + j];

        // y[m] = sum of h[k] x[R m + R - 1 - k]: h[0] meets the newest sample.
        float sum = 0.0f;
        for (size_t k = 0; k < Taps; ++k)
            sum += h[k] * history[Taps - 1 - k];
        out[m] = sum;
    }
}

template <size_t Factor, size_t Taps>
void Interpolator<Factor, Taps>::process (const float* in, float* out, int n, const std::array<float, Taps>& h) noexcept
{
    constexpr size_t perPhase = Taps / Factor;

    for (size_t m = 0; m < static_cast<size_t> (std::max (0, n)); ++m)
    {
        std::copy_backward (history.begin(), history.end() - 1, history.end());
        history[0] = in[m];

        for (size_t p = 0; p < Factor; ++p)
        {
            float sum = 0.0f;
            for (size_t i = 0; i < perPhase; ++i)
                sum += h[p + Factor * i] * history[i];
            out[Factor * m + p] = static_cast<float> (Factor) * sum;
        }
    }
}

namespace
{
    int groupOf (int decimation) noexcept
    {
        // Distinct decimations in table order: 12, then 3, then 1.
        return decimation == 12 ? 0 : (decimation == 3 ? 1 : 2);
    }

    int largestBandDelay() noexcept
    {
        int largest = 0;
        for (const auto& row : filter_bank_table)
            largest = std::max (largest, row.decimation * row.groupDelay);
        return largest;
    }
} // namespace

int FilterBank::delaySizeFor (int band) noexcept
{
    const auto& row = filter_bank_table[static_cast<size_t> (band)];
    const int groupOffset[] { 144, 24, 0 };
    const auto target = std::min (largestBandDelay(), 256);
    const auto excess = target - row.decimation * row.groupDelay - groupOffset[groupOf (row.decimation)] - row.decimation / 2;
    return std::max (0, excess) / row.decimation + 1;
}

void FilterBank::Init (float sampleRate) noexcept
{
    for (size_t i = 0; i < bands.size(); ++i)
    {
        const auto& row = filter_bank_table[i];
        auto& band = bands[i];
        band = {};
        band.decimation = row.decimation;
        band.group = groupOf (row.decimation);
        band.sampleRate = sampleRate / static_cast<float> (row.decimation);
        band.postGain = row.postGain;
        band.f1 = row.f1;
        band.d1 = row.d1;
        band.f2 = row.f2;
        band.d2 = row.d2;
        band.delaySize = delaySizeFor (static_cast<int> (i));
    }

    decimateTo32k = {};
    decimateTo8k = {};
    interpolateTo32k = {};
    interpolateTo96k = {};
    at32k.fill (0.0f);
    at8k.fill (0.0f);
}

namespace
{
    enum class BandKind { lowPass, bandPass, highPass };

    // A band's four sections over a block. The states live in locals for the whole block: kept in
    // the band, every store of an output sample could, for the compiler, have changed them, so each
    // section reloaded its state from memory on every sample. The arithmetic is the same, in the
    // same order.
    template <BandKind kind>
    void runBand (FilterBank::Band& band, const float* source, int count) noexcept
    {
        const float f[4] { band.f1, band.f1, band.f2, band.f2 };
        const float d[4] { band.d1, band.d1, band.d2, band.d2 };
        float a[4], b[4], previous[4];
        for (size_t s = 0; s < 4; ++s)
        {
            a[s] = band.sections[s].a;
            b[s] = band.sections[s].b;
            previous[s] = band.sections[s].previousInput;
        }
        const auto postGain = band.postGain;
        auto* const out = band.samples.data();

        for (int k = 0; k < count; ++k)
        {
            auto z = source[k];
            for (size_t s = 0; s < 4; ++s)
            {
                a[s] = a[s] + f[s] * b[s];
                const auto e = -f[s] * a[s] - d[s] * b[s];
                float y;
                if constexpr (kind == BandKind::lowPass)
                {
                    b[s] = b[s] + z + e;
                    y = f[s] * a[s];
                }
                else if constexpr (kind == BandKind::highPass)
                {
                    b[s] = b[s] + z + e;
                    y = z - f[s] * a[s] - d[s] * b[s];
                }
                else
                {
                    b[s] = b[s] + z + previous[s] + e;
                    y = d[s] * b[s];
                }
                previous[s] = z;
                z = y;
            }
            out[k] = z * postGain;
        }

        for (size_t s = 0; s < 4; ++s)
        {
            band.sections[s].a = a[s];
            band.sections[s].b = b[s];
            band.sections[s].previousInput = previous[s];
        }
    }
} // namespace

void FilterBank::Analyze (const float* in, int n) noexcept
{
    decimateTo32k.process (in, at32k.data(), n, firDecimateBy3);
    decimateTo8k.process (at32k.data(), at8k.data(), n / 3, firDecimateBy4);

    for (size_t i = 0; i < bands.size(); ++i)
    {
        auto& band = bands[i];
        const float* source = band.group == 0 ? at8k.data() : (band.group == 1 ? at32k.data() : in);
        const auto count = n / band.decimation;

        if (i == 0)
            runBand<BandKind::lowPass> (band, source, count);
        else if (i == bands.size() - 1)
            runBand<BandKind::highPass> (band, source, count);
        else
            runBand<BandKind::bandPass> (band, source, count);
    }
}

void FilterBank::Synthesize (float* out, int n) noexcept
{
    std::fill (at8k.begin(), at8k.end(), 0.0f);

    for (size_t i = 0; i < bands.size(); ++i)
    {
        auto& band = bands[i];
        float* destination = band.group == 0 ? at8k.data() : (band.group == 1 ? at32k.data() : out);
        const auto count = n / band.decimation;

        for (int k = 0; k < count; ++k)
        {
            band.delay[static_cast<size_t> (band.delayIndex)] = band.samples[static_cast<size_t> (k)];
            band.delayIndex = (band.delayIndex + 1) % band.delaySize;
            destination[k] += band.delay[static_cast<size_t> (band.delayIndex)];
        }

        const auto lastOfGroup = i + 1 == bands.size() || bands[i + 1].group != band.group;
        if (lastOfGroup && band.group == 0)
            interpolateTo32k.process (at8k.data(), at32k.data(), n / 12, firDecimateBy4);
        else if (lastOfGroup && band.group == 1)
            interpolateTo96k.process (at32k.data(), out, n / 3, firDecimateBy3);
    }
}

template struct Decimator<3, 36>;
template struct Decimator<4, 48>;
template struct Interpolator<4, 48>;
template struct Interpolator<3, 36>;

} // namespace warps
