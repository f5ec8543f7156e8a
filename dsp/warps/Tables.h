#pragma once

#include <array>

namespace stmlib
{

/** 2^((i - 128) / 12): semitones to a ratio, whole semitones. */
extern const std::array<float, 256> lut_pitch_ratio_high;

/** 2^(i / 3072): the fraction of a semitone in 256 steps. */
extern const std::array<float, 256> lut_pitch_ratio_low;

/** A pitch ratio for p = semitones + 128, read from the two tables. */
float semitonesToRatio (float p) noexcept;

} // namespace stmlib

namespace warps
{

/** A MIDI note to a frequency relative to 96 kHz, whole notes (capped at 0.125). */
extern const std::array<float, 256> lut_midi_to_f_high;

/** The fraction of a note in 256 steps. */
extern const std::array<float, 256> lut_midi_to_f_low;

/** One band of the vocoder's filter bank. */
struct FilterBankRow
{
    int decimation;
    int groupDelay;   // in decimated samples
    float postGain;
    float f1, d1, f2, d2;
};

constexpr int numBands = 20;
extern const std::array<FilterBankRow, numBands> filter_bank_table;

/** The two half-band-style low-passes of the filter bank, whole (mirrored from their halves). */
extern const std::array<float, 36> firDecimateBy3;
extern const std::array<float, 48> firDecimateBy4;

} // namespace warps
