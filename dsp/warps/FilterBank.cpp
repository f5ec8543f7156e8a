#include "dsp/warps/FilterBank.h"

#include <algorithm>

namespace warps
{

template <size_t Factor, size_t Taps>
void Decimator<Factor, Taps>::process (const float* in, float* out, int n, const std::array<float, Taps>& h) noexcept
{
    if (n % static_cast<int> (Factor) != 0 || n < 0 || n > maxInput)
        return;

    // The block after the history, split into its Factor phases, so that output m's window is
    // contiguous in each phase: x[R m + t] = phase[t % R][m + t / R].
    constexpr auto kept = Taps - Factor;
    std::copy_n (in, n, line.begin() + kept);
    const auto outputs = static_cast<size_t> (n) / Factor;
    const auto perPhase = (kept + static_cast<size_t> (n)) / Factor;
    for (size_t j = 0; j < Factor; ++j)
        for (size_t i = 0; i < perPhase; ++i)
            phases[j][i] = line[Factor * i + j];

    // y[m] = sum of h[k] x[R m + Taps - 1 - k], each sum taken in the order of k: all outputs of
    // the block at once, term by term.
    std::array<float, maxInput / Factor> sums {};
    for (size_t k = 0; k < Taps; ++k)
    {
        const auto t = Taps - 1 - k;
        const float* __restrict x = phases[t % Factor].data() + t / Factor;
        const auto hk = h[k];
        for (size_t m = 0; m < outputs; ++m)
            sums[m] += hk * x[m];
    }
    std::copy_n (sums.begin(), outputs, out);
    std::copy_n (line.begin() + n, kept, line.begin());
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

    // The four sections of `lanes` bands of one kind over a block of the same source. The states
    // live in locals for the whole block: kept in the bands, every store of an output sample could,
    // for the compiler, have changed them, so each section reloaded its state from memory on every
    // sample. Bands side by side run in the lanes of vector operations. Each band's arithmetic is
    // the same, in the same order, as it is alone.
    template <BandKind kind, size_t lanes>
    void runBands (FilterBank::Band* const* band, const float* source, int count) noexcept
    {
        float f[4][lanes], d[4][lanes], a[4][lanes], b[4][lanes], previous[4][lanes], postGain[lanes];
        float* out[lanes];
        for (size_t l = 0; l < lanes; ++l)
        {
            for (size_t s = 0; s < 4; ++s)
            {
                f[s][l] = s < 2 ? band[l]->f1 : band[l]->f2;
                d[s][l] = s < 2 ? band[l]->d1 : band[l]->d2;
                a[s][l] = band[l]->sections[s].a;
                b[s][l] = band[l]->sections[s].b;
                previous[s][l] = band[l]->sections[s].previousInput;
            }
            postGain[l] = band[l]->postGain;
            out[l] = band[l]->samples.data();
        }

        for (int k = 0; k < count; ++k)
        {
            float z[lanes];
            for (size_t l = 0; l < lanes; ++l)
                z[l] = source[k];
            for (size_t s = 0; s < 4; ++s)
                for (size_t l = 0; l < lanes; ++l)
                {
                    a[s][l] = a[s][l] + f[s][l] * b[s][l];
                    const auto e = -f[s][l] * a[s][l] - d[s][l] * b[s][l];
                    float y;
                    if constexpr (kind == BandKind::lowPass)
                    {
                        b[s][l] = b[s][l] + z[l] + e;
                        y = f[s][l] * a[s][l];
                    }
                    else if constexpr (kind == BandKind::highPass)
                    {
                        b[s][l] = b[s][l] + z[l] + e;
                        y = z[l] - f[s][l] * a[s][l] - d[s][l] * b[s][l];
                    }
                    else
                    {
                        b[s][l] = b[s][l] + z[l] + previous[s][l] + e;
                        y = d[s][l] * b[s][l];
                    }
                    previous[s][l] = z[l];
                    z[l] = y;
                }
            for (size_t l = 0; l < lanes; ++l)
                out[l][k] = z[l] * postGain[l];
        }

        for (size_t l = 0; l < lanes; ++l)
            for (size_t s = 0; s < 4; ++s)
            {
                band[l]->sections[s].a = a[s][l];
                band[l]->sections[s].b = b[s][l];
                band[l]->sections[s].previousInput = previous[s][l];
            }
    }
} // namespace

void FilterBank::Analyze (const float* in, int n) noexcept
{
    decimateTo32k.process (in, at32k.data(), n, firDecimateBy3);
    decimateTo8k.process (at32k.data(), at8k.data(), n / 3, firDecimateBy4);

    // The lowest band is a low-pass and the highest a high-pass; the band-passes between them run
    // four (or two) at a time where a group has that many left.
    const auto last = bands.size() - 1;
    for (size_t i = 0; i < bands.size();)
    {
        auto& band = bands[i];
        const float* source = band.group == 0 ? at8k.data() : (band.group == 1 ? at32k.data() : in);
        const auto count = n / band.decimation;
        Band* pack[4] { &band, nullptr, nullptr, nullptr };

        if (i == 0)
            runBands<BandKind::lowPass, 1> (pack, source, count);
        else if (i == last)
            runBands<BandKind::highPass, 1> (pack, source, count);
        else if (i + 4 <= last && bands[i + 3].group == band.group)
        {
            for (size_t l = 1; l < 4; ++l)
                pack[l] = &bands[i + l];
            runBands<BandKind::bandPass, 4> (pack, source, count);
            i += 4;
            continue;
        }
        else if (i + 2 <= last && bands[i + 1].group == band.group)
        {
            pack[1] = &bands[i + 1];
            runBands<BandKind::bandPass, 2> (pack, source, count);
            i += 2;
            continue;
        }
        else
            runBands<BandKind::bandPass, 1> (pack, source, count);
        ++i;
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
