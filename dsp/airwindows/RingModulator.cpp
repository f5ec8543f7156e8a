/*
 * Ring-modulates each channel with its own sine, whose frequency is set by that side's Freq, and
 * softens the product near zero by the Soar threshold. run glides each increment across a block
 * from the last block's value to the new target, then mixes the product with the dry input.
 */
#include "dsp/airwindows/RingModulator.h"

#include "dsp/airwindows/Hosted.h"
#include "dsp/airwindows/Registry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvelworks::airwindows
{

namespace
{
    constexpr double twoPi = 6.283185307179586;
} // namespace

void register_RingModulator()
{
    registerEffect ("RingModulator", makeHosted<RingModulator>);
}

RingModulator::RingModulator() : AudioEffectX (numParams) {}

RingModulator::RingModulator (detail::Random& random) : AudioEffectX (numParams), dither (random) {}

AudioEffectX* RingModulator::createEffectInstance()
{
    return new RingModulator();
}

void RingModulator::setParameter (int index, float value)
{
    values[static_cast<size_t> (index)] = value;
}

float RingModulator::getParameter (int index)
{
    return values[static_cast<size_t> (index)];
}

void RingModulator::getParameterName (int index, char* text)
{
    static constexpr const char* names[] { "Freq", "Freq", "Soar", "Dry/Wet" };
    writeText (text, names[index]);
}

void RingModulator::getParameterLabel (int, char* text)
{
    writeText (text, "");
}

void RingModulator::getParameterDisplay (int index, char* text)
{
    char buffer[32];
    std::snprintf (buffer, sizeof (buffer), "%.2f", static_cast<double> (values[static_cast<size_t> (index)]));
    writeText (text, buffer);
}

bool RingModulator::getEffectName (char* name)
{
    writeName (name, "RingModulator");
    return true;
}

double RingModulator::ringValue (double x, double z, double h, double h2) noexcept
{
    double v = 0.0;
    // With h at 0 this yields the geometric mean of |x| and |z|, for example sqrt(|z| / |x|) *
    // |x|. With h = 0.3 and x = z = 0.5: k = 0.59, v = 0.5431, and after subtracting h the result
    // is 0.2431 with the shared sign.
    if (h2 + std::abs (z) > std::abs (x))
    {
        const auto k = h2 + std::abs (x);
        v = std::sqrt (std::abs (z) / k) * k;
    }
    else
    {
        const auto k = h2 + std::abs (z);
        v = std::sqrt (std::abs (x) / k) * k;
    }

    const auto u = std::max (v - h, 0.0);
    // If either factor is zero the result is zero; otherwise it takes the sign of x times z.
    if (x == 0.0 || z == 0.0)
        return 0.0;
    return (x > 0.0) == (z > 0.0) ? u : -u;
}

template <typename Sample, typename Store>
void RingModulator::run (Sample** in, int n, Store&& store)
{
    // ratio grows with the sample rate, so the increment per sample shrinks and the frequency
    // holds. Freq 0.5 gives 0.03125 / ratio radians per sample.
    const auto ratio = static_cast<double> (sampleRate) * 0.000022675736961451248;
    const std::array<double, 2> target { std::pow (static_cast<double> (values[0]), 5.0) / ratio,
                                         std::pow (static_cast<double> (values[1]), 5.0) / ratio };
    // Soar 0 gives a threshold of 0.3 and Soar 1 gives none; Dry/Wet is squared.
    const auto h = 0.3 - 0.3 * static_cast<double> (values[2]);
    const auto h2 = h * h;
    const auto wet = static_cast<double> (values[3]) * static_cast<double> (values[3]);
    const auto dry = 1.0 - wet;

    for (int i = 0; i < n; ++i)
    {
        // The weight on the last block's increment runs from (n - 1) / n down to 0: with n = 4 it
        // is 0.75, 0.5, 0.25 and 0.
        const auto previousWeight = static_cast<double> (n - i - 1) / static_cast<double> (n);

        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto x = dither.replaceTiny (static_cast<int> (ch), static_cast<double> (in[ch][i]));

            phase[ch] += increment[ch] * previousWeight + target[ch] * (1.0 - previousWeight);
            if (phase[ch] > twoPi)
                phase[ch] -= twoPi;

            const auto ring = ringValue (x, std::sin (phase[ch]), h, h2);
            store (static_cast<int> (ch), i, wet == 1.0 ? ring : x * dry + wet * ring);
        }
    }

    // An empty block leaves the increment unchanged, so the next glide starts from it.
    if (n > 0)
        increment = target;
}

void RingModulator::processReplacing (float** in, float** out, int n)
{
    run (in, n, [&] (int ch, int i, double y) { out[ch][i] = dither.toFloat (ch, y); });
}

void RingModulator::processDoubleReplacing (double** in, double** out, int n)
{
    run (in, n, [&] (int ch, int i, double y)
    {
        dither.advance (ch);
        out[ch][i] = y;
    });
}

} // namespace orvelworks::airwindows
