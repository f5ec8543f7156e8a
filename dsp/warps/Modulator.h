#pragma once

#include "dsp/warps/Vocoder.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace stmlib
{

/** The noise generator's 32-bit linear congruential state. */
struct Random
{
    uint32_t state = 0;

    /** The next state word. */
    uint32_t next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return state;
    }
};

} // namespace stmlib

namespace warps
{

struct ShortFrame
{
    int16_t l = 0;  // carrier in, main out
    int16_t r = 0;  // modulator in, auxiliary out
};

struct Parameters
{
    bool bypass = false;
    bool alternativeMode = false;
    std::array<float, 2> channelDrive {};
    float modulationAlgorithm = 0.0f;
    float modulationParameter = 0.0f;
    float frequencyShiftPot = 0.0f;
    float frequencyShiftCv = 0.0f;
    float phaseShift = 0.0f;
    float note = 0.0f;
    int carrierShape = 0;
};

/** The 96 kHz modulator in the configuration the breath layer plays it: the modulator channel
    through its input amplifier, the internal filtered-noise oscillator as the carrier, and the
    vocoder alone (the other algorithms, the alternative mode and bypass are not played).
    The noise shape is the only internal carrier built; any internal shape plays it. */
class Modulator
{
public:
    struct InputAmplifier
    {
        float envelope = 0.0f;
        float level = 0.0f;
        float saturationNormaliser = 0.0f;
        float gain = 0.0f;
    };

    struct NoiseOscillator
    {
        float duckingEnvelope = 0.0f;
        float g = 0.03142751f, r = 0.01f, h = 0.9986998f;
        float s1 = 0.0f, s2 = 0.0f;
    };

    static constexpr int maxBlock = 96;

    void Init (float sampleRate) noexcept;

    /** n frames, a multiple of 12 and at most 96. */
    void Process (const ShortFrame* input, ShortFrame* output, size_t n) noexcept;

    Parameters parameters;
    Parameters previousParameters;
    stmlib::Random random;

    /** The vocoder amount of an algorithm setting: 1 from about 0.725 up. */
    static float vocoderAmount (float algorithm) noexcept;

    /** The vocoder's release setting for an algorithm setting. */
    static float releaseFor (float algorithm) noexcept;

private:
    void amplify (InputAmplifier& amp, const ShortFrame* input, float* out, size_t n, float drive, float saturationMix) noexcept;
    void renderNoise (NoiseOscillator& osc, const float* ducking, float* out, size_t n, float note) noexcept;

    std::array<InputAmplifier, 2> amplifiers {};
    std::array<NoiseOscillator, 2> oscillators {};
    Vocoder vocoder;

    std::array<float, maxBlock> modulatorSignal {}, externalCarrier {}, carrier {}, oscillatorOut {}, vocoded {};
};

} // namespace warps
