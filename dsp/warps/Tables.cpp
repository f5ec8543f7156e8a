/*
 * Builds the lookup tables shared by the modulator and the vocoder: two pitch tables read as a
 * whole-step entry times a 1/256-fraction entry, the filter bank's per-band rows, and two
 * symmetric FIR low-passes. The 256-entry tables are computed during static initialisation by
 * tableOf, in double and rounded to float. The FIR taps are given as halves and mirrored.
 * semitonesToRatio and the modulator's noise oscillator read the pitch tables.
 */
#include "dsp/warps/Tables.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
    template <typename Rule>
    std::array<float, 256> tableOf (Rule rule)
    {
        std::array<float, 256> table {};
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<float> (rule (static_cast<double> (i)));
        return table;
    }

    template <size_t Taps>
    std::array<float, Taps> mirrored (const std::array<float, Taps / 2>& half)
    {
        std::array<float, Taps> taps {};
        // Writes each half tap to both ends: with 36 taps, half[0] lands at 0 and 35 and half[17]
        // at 17 and 18.
        for (size_t i = 0; i < Taps / 2; ++i)
            taps[i] = taps[Taps - 1 - i] = half[i];
        return taps;
    }
} // namespace

namespace stmlib
{

// Index 128 is a ratio of 1; the fine table's top entry 2^(255/3072) stays just under one
// semitone, since 3072 = 12 x 256.
const std::array<float, 256> lut_pitch_ratio_high = tableOf ([] (double i) { return std::exp2 ((i - 128.0) / 12.0); });
const std::array<float, 256> lut_pitch_ratio_low = tableOf ([] (double i) { return std::exp2 (i / 3072.0); });

float semitonesToRatio (float p) noexcept
{
    // p must lie in [0, 256): the whole part indexes the coarse table directly and the fraction is
    // truncated to 1/256 steps. p = 92 gives 2^(-36/12) x 1 = 0.125.
    const auto whole = static_cast<int> (p);
    const auto fraction = static_cast<int> ((p - static_cast<float> (whole)) * 256.0f);
    return lut_pitch_ratio_high[static_cast<size_t> (whole)] * lut_pitch_ratio_low[static_cast<size_t> (fraction)];
}

} // namespace stmlib

namespace warps
{

const std::array<float, 256> lut_midi_to_f_high
    = tableOf ([] (double i) { return std::min (0.125, 440.0 * std::exp2 ((i - 117.0) / 12.0) / 96000.0); });
// A fraction of a note uses the same steps as a fraction of a semitone. This copy relies on
// lut_pitch_ratio_low being defined above it, since definitions within one translation unit are
// initialised in order.
const std::array<float, 256> lut_midi_to_f_low = stmlib::lut_pitch_ratio_low;

// Thirteen rows at decimation 12, six at 3 and one at 1; the six 32 kHz rows reuse the
// coefficients of the last six 8 kHz rows. A band's delay at 96 kHz is decimation x groupDelay,
// and the largest is 12 x 306 = 3672.
const std::array<FilterBankRow, numBands> filter_bank_table { {
    { 12, 110, 1.0f, -0.07027766f, 0.023742331f, -0.040362764f, 0.056418207f },   // fb__87_8000
    { 12, 306, 0.25f, -0.09339148f, 0.01518494f, -0.07931045f, 0.012906812f },    // fb_110_8000
    { 12, 243, 0.25f, -0.11752539f, 0.019091874f, -0.09982608f, 0.01623626f },    // fb_139_8000
    { 12, 192, 0.25f, -0.1478403f, 0.023990199f, -0.12561026f, 0.02041717f },     // fb_175_8000
    { 12, 153, 0.25f, -0.1858796f, 0.030122815f, -0.15798903f, 0.025663596f },    // fb_220_8000
    { 12, 121, 0.25f, -0.23354158f, 0.037786484f, -0.19860178f, 0.032241847f },   // fb_277_8000
    { 12, 96, 0.25f, -0.2931359f, 0.0473398f, -0.24945857f, 0.040482987f },       // fb_349_8000
    { 12, 76, 0.25f, -0.3674252f, 0.059209146f, -0.3129924f, 0.05079874f },       // fb_440_8000
    { 12, 60, 0.25f, -0.4596235f, 0.07388912f, -0.3920878f, 0.063702755f },       // fb_554_8000
    { 12, 48, 0.25f, -0.5732942f, 0.09193058f, -0.49004713f, 0.0798411f },        // fb_698_8000
    { 12, 38, 0.25f, -0.7120398f, 0.11390254f, -0.6104159f, 0.10004081f },        // fb_880_8000
    { 12, 30, 0.25f, -0.8787817f, 0.14029862f, -0.7565126f, 0.12539756f },        // fb_1109_8000
    { 12, 24, 0.25f, -0.9303629f, 0.1574589f, -1.0742832f, 0.17131753f },         // fb_1397_8000
    { 3, 76, 0.25f, -0.3674252f, 0.059209146f, -0.3129924f, 0.05079874f },        // fb_1760_32000
    { 3, 60, 0.25f, -0.4596235f, 0.07388912f, -0.3920878f, 0.063702755f },        // fb_2217_32000
    { 3, 48, 0.25f, -0.5732942f, 0.09193058f, -0.49004713f, 0.0798411f },         // fb_2794_32000
    { 3, 38, 0.25f, -0.7120398f, 0.11390254f, -0.6104159f, 0.10004081f },         // fb_3520_32000
    { 3, 30, 0.25f, -0.8787817f, 0.14029862f, -0.7565126f, 0.12539756f },         // fb_4435_32000
    { 3, 24, 0.25f, -0.9303629f, 0.1574589f, -1.0742832f, 0.17131753f },          // fb_5588_32000
    { 1, 6, 3.08f, -0.40881357f, 0.15143111f, -0.54147226f, 0.64134634f },        // fb_7040_96000
} };

// The 36 and 48 taps match the tap counts of FilterBank's decimators and interpolators for factors
// 3 and 4.
const std::array<float, 36> firDecimateBy3 = mirrored<36> ({
    7.037258e-5f, 0.00031330454f, 0.00083878567f, 0.0016158357f, 0.002304029f, 0.0021748587f,
    0.0002859952f, -0.0040115537f, -0.0103456555f, -0.01671165f, -0.019423809f, -0.013946032f,
    0.0034613041f, 0.033818487f, 0.07408431f, 0.11718088f, 0.15366918f, 0.17462136f });

const std::array<float, 48> firDecimateBy4 = mirrored<48> ({
    -0.0001503593f, -0.00027900687f, -0.00038689247f, -0.00032215202f, 6.9672154e-5f, 0.0008823357f,
    0.002050789f, 0.0032724265f, 0.0040005f, 0.0035476866f, 0.0013077597f, -0.0029447891f,
    -0.008766847f, -0.014883131f, -0.019249834f, -0.019394755f, -0.012996242f, 0.0014259293f,
    0.023898996f, 0.052666515f, 0.08428276f, 0.11416509f, 0.1375022f, 0.15030135f });

} // namespace warps
