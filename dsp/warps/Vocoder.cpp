/*
 * Runs a 20-band channel vocoder on one block. Both signals are split by their own filter banks,
 * each modulator band drives an envelope follower, and each carrier band is scaled by a gain
 * ramped from the previous block's value before the carrier bank rebuilds the output. Formant
 * gains are computed before this block updates the peaks, so they use peaks from earlier blocks. A
 * slow limiter and softClip bound the result.
 */
#include "dsp/warps/Vocoder.h"

#include <algorithm>
#include <cmath>

namespace warps
{

float softClip (float x) noexcept
{
    if (x < -3.0f)
        return -1.0f;
    if (x > 3.0f)
        return 1.0f;
    // Equals +-1 at +-3, so the curve is continuous; x = 1 gives 28/36 ≈ 0.78.
    return x * (27.0f + x * x) / (27.0f + 9.0f * x * x);
}

void Vocoder::Init (float sampleRate) noexcept
{
    modulatorBank.Init (sampleRate);
    carrierBank.Init (sampleRate);
    release = 0.5f;
    formantShift = 0.5f;
    previousGain.fill ({});
    newGain.fill ({});
    followers.fill ({});
    limiterEnvelope = 0.5f;
}

void Vocoder::Process (const float* modulator, const float* carrier, float* out, int n) noexcept
{
    modulatorBank.Analyze (modulator, n);
    carrierBank.Analyze (carrier, n);

    // Follower speeds rise by a third of an octave per band.
    auto speed = 80.0f * stmlib::semitonesToRatio (-72.0f * release + 128.0f);
    const auto frozen = release > 0.995f ? 1.0f : 0.0f;
    for (size_t i = 0; i < followers.size(); ++i)
    {
        const auto rate = modulatorBank.bands[i].sampleRate;
        // Release 0.5 starts at 80 x 2^-3 = 10, and the breath release of 1/6 starts at 40;
        // dividing by each band's own rate makes steps larger in decimated bands.
        followers[i].attack = 2.0f * speed / rate;
        followers[i].decay = 0.5f * speed / rate;
        followers[i].freeze = frozen;
        speed *= 1.2599f;
    }

    // Formant shift: each band takes its gain from the band peaks at a shifted position.
    auto amount = 2.0f * std::abs (formantShift - 0.5f);
    // At shift 0.5 the amount is 0, so each band follows only its own envelope; 0.5 bends to 0.75,
    // then to 0.9375.
    amount *= 2.0f - amount;
    amount *= 2.0f - amount;
    // Shift 0.5 gives step 1, so band i reads position i; 0 gives 4 and 1 gives 0.25.
    const auto step = 4.0f * stmlib::semitonesToRatio (-48.0f * formantShift + 128.0f);
    auto position = 0.0f;
    for (size_t i = 0; i < newGain.size(); ++i)
    {
        // Clamping below 19 keeps k + 1 within the 20 followers; positions past the end are also
        // divided by their overshoot plus 1.
        const auto s = std::clamp (position, 0.0f, 18.9999f);
        const auto k = static_cast<size_t> (s);
        auto v = followers[k].peak + (followers[k + 1].peak - followers[k].peak) * (s - static_cast<float> (k));
        if (position - 18.9999f >= 0.0f)
            v /= position - 18.9999f + 1.0f;
        newGain[i] = { amount * v, 1.0f - amount };
        position += step;
    }

    for (size_t i = 0; i < followers.size(); ++i)
    {
        auto& modBand = modulatorBank.bands[i];
        auto& carBand = carrierBank.bands[i];
        // A band decimated by more than n gets no sample this block and keeps its previous gain.
        if (modBand.decimation > n)
            continue;

        // n = 60 gives 5 samples per 8 kHz band, 20 per 32 kHz band and 60 in the last band.
        const auto count = n / modBand.decimation;
        auto& f = followers[i];
        const auto attack = f.freeze > 0.0f ? 0.0f : f.attack;
        const auto decay = f.freeze > 0.0f ? 0.0f : f.decay;

        auto g1 = previousGain[i].g1, g2 = previousGain[i].g2;
        const auto step1 = (newGain[i].g1 - g1) / static_cast<float> (count);
        const auto step2 = (newGain[i].g2 - g2) / static_cast<float> (count);
        auto largest = 0.0f;

        for (int k = 0; k < count; ++k)
        {
            const auto level = std::abs (modBand.samples[static_cast<size_t> (k)] * 4.472136f);
            f.state += (level - f.state) * (level > f.state ? attack : decay);
            largest = std::max (largest, f.state);

            carBand.samples[static_cast<size_t> (k)] *= g1 + g2 * f.state;
            g1 += step1;
            g2 += step2;
        }

        f.peak += (largest - f.peak) * (largest > f.peak ? 0.5f : 0.1f);
        previousGain[i] = newGain[i];
    }

    carrierBank.Synthesize (out, n);

    for (int i = 0; i < n; ++i)
    {
        auto v = out[i] * 1.4f;
        limiterEnvelope += (std::abs (v) - limiterEnvelope) * (std::abs (v) > limiterEnvelope ? 0.05f : 0.00002f);
        // An envelope of 2 scales by 0.5 x 0.8 = 0.4 before the clip.
        v *= (limiterEnvelope > 1.0f ? 1.0f / limiterEnvelope : 1.0f) * 0.8f;
        out[i] = softClip (v);
    }
}

} // namespace warps
