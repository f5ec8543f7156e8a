/*
 * Runs the vocoder path of the modulator on blocks of 16-bit frames. The right input goes through
 * a smoothed-gain input amplifier to become the modulator signal. The left input is either the
 * carrier itself or, when an internal shape is selected, a signal that ducks a filtered noise
 * oscillator, which then becomes the carrier. The vocoder's result returns on the left, and the
 * noise (or silence) returns at half scale on the right. The algorithm setting sets the vocoder's
 * release and, through vocoderAmount, how much saturation is bypassed; amplifier and oscillator
 * state carries across calls, so blocks must arrive in order.
 */
#include "dsp/warps/Modulator.h"

#include "dsp/warps/Tables.h"

#include <algorithm>
#include <cmath>

namespace warps
{

namespace
{
    constexpr float fromShort = 1.0f / 32768.0f;

    int16_t toShort (float value) noexcept
    {
        // Truncates toward zero before saturating, so 1.9 becomes 1 and 40000 becomes 32767.
        return static_cast<int16_t> (std::clamp (static_cast<int> (value), -32768, 32767));
    }
} // namespace

float Modulator::vocoderAmount (float algorithm) noexcept
{
    // 0.7 maps to 0.5 and 0.675 to 0; the breath setting 0.77178228 gives 1.94, clamped to 1.
    return std::clamp ((algorithm - 0.7f) * 20.0f + 0.5f, 0.0f, 1.0f);
}

float Modulator::releaseFor (float algorithm) noexcept
{
    // v is 0 up to 0.75 and 1 from 1.0, and (2 - v) v rises fastest near 0: 0.77178228 gives v ≈
    // 0.0871 and a release ≈ 0.1667.
    const auto v = std::clamp ((algorithm - 0.75f) * 4.0f, 0.0f, 1.0f);
    return (2.0f - v) * v;
}

void Modulator::Init (float sampleRate) noexcept
{
    amplifiers.fill ({});
    oscillators.fill ({});
    vocoder.Init (sampleRate);
    previousParameters = parameters;
}

void Modulator::amplify (InputAmplifier& amp, const ShortFrame* input, float* out, size_t n, float drive, float saturationMix) noexcept
{
    // For drive 0.6165 this is 0.812 - 0.117 + 0.308 ≈ 1.003, close to unity.
    const auto newGain = 24.0f * std::pow (drive, 7.0f) - 0.5f * drive * drive * drive + 0.5f * drive;
    const auto newNormaliser = 1.0f / softClip ((newGain - 0.33f) * (2.0f - drive) * drive + 0.33f);
    const auto count = static_cast<float> (n);
    // Each value ramps linearly across the block to avoid steps at block edges; the exact targets
    // are stored after the loop so rounding in the ramps does not accumulate.
    const auto levelStep = (drive - amp.level) / count;
    const auto gainStep = (newGain - amp.gain) / count;
    const auto normaliserStep = (newNormaliser - amp.saturationNormaliser) / count;

    for (size_t i = 0; i < n; ++i)
    {
        auto x = static_cast<float> (input[i].r) * fromShort;
        const auto power = x * x;
        amp.envelope += (power - amp.envelope) * (power > amp.envelope ? 0.1f : 0.0001f);
        if (amp.envelope <= 0.0001f)
            x *= amp.envelope * 10000.0f;  // a gate for near-silence

        amp.level += levelStep;
        amp.gain += gainStep;
        amp.saturationNormaliser += normaliserStep;

        const auto y = x * amp.gain;
        // saturationMix 0 leaves y unclipped; 1 gives the normalised soft clip alone.
        out[i] = (softClip (y) * amp.saturationNormaliser - y) * saturationMix + y;
    }

    amp.level = drive;
    amp.gain = newGain;
    amp.saturationNormaliser = newNormaliser;
}

void Modulator::renderNoise (NoiseOscillator& osc, const float* ducking, float* out, size_t n, float note) noexcept
{
    // The note in 1/256 steps: (q + 12288) >> 8 is note + 48 and q & 255 the fraction, which stays
    // in 0..255 for negative q too. Note 103 gives q = 26368, index 151, fraction 0 and f ≈ 4 x
    // 0.0327 ≈ 0.131.
    const auto q = std::clamp (static_cast<int> (note * 256.0f), -12288, 53247);
    const auto f = lut_midi_to_f_high[static_cast<size_t> ((q + 12288) >> 8)] * lut_midi_to_f_low[static_cast<size_t> (q & 255)] * 4.0f;
    const auto f2 = f * f;
    // g is an odd polynomial in f; r is forced to 1 and h normalises the filter below for that r
    // and g.
    osc.g = f * (3.1415927f + f2 * (10.335366f + f2 * (40.820698f + f2 * (161.20531f + f2 * (86.462036f + f2 * 2799.8835f)))));
    osc.r = 1.0f;
    osc.h = 1.0f / (1.0f + osc.r * osc.g + osc.g * osc.g);

    for (size_t i = 0; i < n; ++i)
    {
        const auto noise = static_cast<float> (random.next()) * (1.0f / 4294967296.0f) * 2.0f - 1.0f;

        const auto e = ducking[i];
        osc.duckingEnvelope += (e * e - osc.duckingEnvelope) * (e * e > osc.duckingEnvelope ? 0.01f : 0.0001f);
        // The squared carrier's envelope fades the noise out: k is 1 at silence, 0.5 at 1/64 and 0
        // from 1/32 up, where x is the carrier itself.
        const auto k = std::max (0.0f, 1.0f - 32.0f * osc.duckingEnvelope);
        const auto x = (noise - e) * k + e;

        // Two-integrator state-variable filter whose states s1 and s2 persist across blocks; only
        // the low-pass output is kept.
        const auto hp = (x - (osc.r + osc.g) * osc.s1 - osc.s2) * osc.h;
        const auto a = osc.g * hp;
        const auto bp = osc.s1 + a;
        osc.s1 = bp + a;
        const auto c = osc.g * bp;
        const auto lp = osc.s2 + c;
        osc.s2 = lp + c;
        out[i] = lp;
    }
}

void Modulator::Process (const ShortFrame* input, ShortFrame* output, size_t n) noexcept
{
    // Frames past 96 are neither processed nor written.
    n = std::min (n, static_cast<size_t> (maxBlock));
    const auto amount = vocoderAmount (parameters.modulationAlgorithm);
    vocoder.release = releaseFor (parameters.modulationAlgorithm);
    vocoder.formantShift = parameters.modulationParameter;

    // Only the second amplifier and oscillator are used.
    amplify (amplifiers[1], input, modulatorSignal.data(), n, parameters.channelDrive[1], 1.0f - amount);

    for (size_t i = 0; i < n; ++i)
        externalCarrier[i] = static_cast<float> (input[i].l) * fromShort;

    if (parameters.carrierShape > 0)
    {
        renderNoise (oscillators[1], externalCarrier.data(), oscillatorOut.data(), n, parameters.note);
        std::copy (oscillatorOut.begin(), oscillatorOut.begin() + static_cast<std::ptrdiff_t> (n), carrier.begin());
    }
    else
    {
        std::copy (externalCarrier.begin(), externalCarrier.begin() + static_cast<std::ptrdiff_t> (n), carrier.begin());
        // Clearing the buffer silences the right output when the left input is the carrier.
        std::fill (oscillatorOut.begin(), oscillatorOut.end(), 0.0f);
    }

    vocoder.Process (modulatorSignal.data(), carrier.data(), vocoded.data(), static_cast<int> (n));

    for (size_t i = 0; i < n; ++i)
    {
        output[i].l = toShort (vocoded[i] * 32768.0f);
        output[i].r = toShort (oscillatorOut[i] * 16384.0f);
    }

    previousParameters = parameters;
}

} // namespace warps
