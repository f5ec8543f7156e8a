// The engine's own whole-sample delay, biquad cascade and complex FFT stand in for the framework's
// on the audio path; renders must not change by a bit, so each is held to the framework's output
// exactly.
#include "dsp/BiquadCascade.h"
#include "dsp/ComplexFft.h"
#include "dsp/RealFft.h"
#include "dsp/SampleDelay.h"

#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>

#include <bit>
#include <complex>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

TEST (SampleDelay, GivesWhatTheFrameworksDelayLineGivesOnTheSameCalls)
{
    constexpr int maxDelay = 300;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> reference;
    reference.setMaximumDelayInSamples (maxDelay + 8);
    reference.prepare ({ 48000.0, 64, 2 });

    wrtx::SampleDelay delay;
    delay.prepare (2, maxDelay);

    std::mt19937 random (3);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    // Fixed delays, a delay of nothing, the largest, and changes from call to call (LIVE switching
    // the dry delay off and on).
    const int delays[] { 0, 1, 17, maxDelay };
    for (int i = 0; i < 5000; ++i)
    {
        if (i == 3000)
        {
            reference.reset();
            delay.reset();
        }
        const auto d = i < 4000 ? delays[(i / 700) % 4] : static_cast<int> (random() % (maxDelay + 1));
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto x = sample (random);
            reference.pushSample (ch, x);
            const auto expected = reference.popSample (ch, static_cast<float> (d));
            ASSERT_EQ (delay.process (ch, x, d), expected) << "call " << i << ", channel " << ch << ", delay " << d;
        }
    }
}

TEST (BiquadCascade, IsTheFrameworksFiltersInSeriesToTheBit)
{
    // The whisper EQ's kinds of section: peaks cutting and boosting, and a high shelf.
    const std::array<std::array<float, 6>, 3> designs {
        juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (44100.0, 300.0f, 1.0f, 0.5f),
        juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (44100.0, 5000.0f, 1.0f, 1.4f),
        juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (44100.0, 9000.0f, 0.707f, 1.26f),
    };

    std::array<juce::dsp::IIR::Filter<float>, 3> reference;
    wrtx::BiquadCascade<3> cascade;
    for (size_t s = 0; s < designs.size(); ++s)
    {
        reference[s].coefficients = new juce::dsp::IIR::Coefficients<float> (designs[s]);
        cascade.setSection (s, reference[s].coefficients->getRawCoefficients());
    }

    std::mt19937 random (5);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    for (int i = 0; i < 20000; ++i)
    {
        // Silence after a while: the states decay through the snapping threshold.
        auto x = i < 8000 ? sample (random) : 0.0f;
        const auto got = cascade.processSample (x);
        for (auto& filter : reference)
            x = filter.processSample (x);
        ASSERT_EQ (got, x) << "sample " << i;

        if (i % 512 == 511)
        {
            cascade.snapToZero();
            for (auto& filter : reference)
                filter.snapToZero();
        }
    }

    cascade.reset();
    EXPECT_EQ (cascade.processSample (0.0f), 0.0f);
}

TEST (ComplexFft, IsTheFrameworksGenericTransformToTheBitBothWays)
{
   #if JUCE_MAC || JUCE_IOS
    GTEST_SKIP() << "Here the framework transforms with the system's library, not its generic code.";
   #endif
    std::mt19937 random (7);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    // Every size the swell uses and the small ones with odd factorings (2, 8, 32: a radix-2 stage
    // last), on noise, on a lone impulse (exact zeros everywhere, signs of zero included) and on
    // values far apart in size.
    for (int order = 1; order <= 13; ++order)
    {
        const auto n = 1 << order;
        juce::dsp::FFT reference (order);
        const wrtx::ComplexFft fft (order);

        for (int kind = 0; kind < 3; ++kind)
        {
            std::vector<juce::dsp::Complex<float>> in (static_cast<size_t> (n)), expected (static_cast<size_t> (n));
            for (int i = 0; i < n; ++i)
            {
                const auto scale = kind == 2 ? std::ldexp (1.0f, static_cast<int> (random() % 60) - 30) : 1.0f;
                in[static_cast<size_t> (i)] = kind == 1 ? juce::dsp::Complex<float> (i == 3 % n ? -0.5f : 0.0f, 0.0f)
                                                        : juce::dsp::Complex<float> (scale * sample (random), scale * sample (random));
            }
            std::vector<float> re (static_cast<size_t> (n)), im (static_cast<size_t> (n));
            for (size_t i = 0; i < in.size(); ++i)
            {
                re[i] = in[i].real();
                im[i] = in[i].imag();
            }

            for (const auto inverse : { false, true })
            {
                reference.perform (in.data(), expected.data(), inverse);
                std::vector<float> outRe (static_cast<size_t> (n)), outIm (static_cast<size_t> (n));
                fft.perform (re.data(), im.data(), outRe.data(), outIm.data(), inverse);
                for (size_t i = 0; i < in.size(); ++i)
                {
                    ASSERT_EQ (std::bit_cast<uint32_t> (outRe[i]), std::bit_cast<uint32_t> (expected[i].real()))
                        << "size " << n << ", input " << kind << (inverse ? ", inverse" : ", forward") << ", bin " << i;
                    ASSERT_EQ (std::bit_cast<uint32_t> (outIm[i]), std::bit_cast<uint32_t> (expected[i].imag()))
                        << "size " << n << ", input " << kind << (inverse ? ", inverse" : ", forward") << ", bin " << i;
                }
            }
        }
    }
}

namespace
{
    // The real transform as it was first written: the framework's complex transform of N/2 and the
    // separating and joining passes in the complex type. Ours must give the same floats.
    struct ComplexTypeRealFft
    {
        explicit ComplexTypeRealFft (int order) : n (1 << order), half (n / 2), fft (order - 1) {}

        void forward (const std::vector<float>& samples, std::vector<float>& re, std::vector<float>& im)
        {
            std::vector<std::complex<float>> packed (static_cast<size_t> (half)), z (packed.size());
            for (size_t m = 0; m < packed.size(); ++m)
                packed[m] = { samples[2 * m], samples[2 * m + 1] };
            fft.perform (packed.data(), z.data(), false);
            for (int k = 0; k <= half; ++k)
            {
                const auto zk = z[static_cast<size_t> (k == half ? 0 : k)];
                const auto zm = std::conj (z[static_cast<size_t> (k == 0 ? 0 : half - k)]);
                const auto even = 0.5f * (zk + zm);
                const auto odd = std::complex<float> (0.0f, -0.5f) * (zk - zm);
                const auto w = k == half ? std::complex<float> (-1.0f, 0.0f) : twiddle (k);
                const auto x = even + w * odd;
                re[static_cast<size_t> (k)] = x.real();
                im[static_cast<size_t> (k)] = x.imag();
            }
        }

        void inverse (const std::vector<float>& re, const std::vector<float>& im, std::vector<float>& samples)
        {
            std::vector<std::complex<float>> packed (static_cast<size_t> (half)), z (packed.size());
            for (int k = 0; k < half; ++k)
            {
                const std::complex<float> x (re[static_cast<size_t> (k)], k == 0 ? 0.0f : im[static_cast<size_t> (k)]);
                const auto mk = static_cast<size_t> (half - k);
                const std::complex<float> xm (re[mk], k == 0 ? 0.0f : -im[mk]);
                const auto even = 0.5f * (x + xm);
                const auto odd = 0.5f * (x - xm) * std::conj (twiddle (k));
                packed[static_cast<size_t> (k)] = even + std::complex<float> (0.0f, 1.0f) * odd;
            }
            fft.perform (packed.data(), z.data(), true);
            for (size_t m = 0; m < z.size(); ++m)
            {
                samples[2 * m] = z[m].real();
                samples[2 * m + 1] = z[m].imag();
            }
        }

        std::complex<float> twiddle (int k) const
        {
            const auto phase = -2.0 * M_PI * k / n;
            return { static_cast<float> (std::cos (phase)), static_cast<float> (std::sin (phase)) };
        }

        int n, half;
        juce::dsp::FFT fft;
    };
} // namespace

TEST (RealFft, GivesTheSameFloatsAsTheComplexTypeOverTheFrameworksTransform)
{
   #if JUCE_MAC || JUCE_IOS
    GTEST_SKIP() << "Here the framework transforms with the system's library, not its generic code.";
   #endif
    std::mt19937 random (11);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    // The swell's two sizes and the smallest; noise, silence (every sign of zero decided by the
    // passes' products by 0 and 1), an impulse, and spectra with zeros and negative zeros in them.
    for (const auto order : { 2, 3, 10, 13 })
    {
        const auto n = static_cast<size_t> (1 << order);
        wrtx::RealFft ours (order);
        ComplexTypeRealFft reference (order);

        for (int kind = 0; kind < 4; ++kind)
        {
            std::vector<float> samples (n);
            for (size_t i = 0; i < n; ++i)
                samples[i] = kind == 0 ? sample (random) : kind == 2 && i == n / 2 - 1 ? -0.25f : 0.0f;
            std::vector<float> re (n / 2 + 1), im (re.size()), expectedRe (re.size()), expectedIm (re.size());
            ours.forward (samples.data(), re.data(), im.data());
            reference.forward (samples, expectedRe, expectedIm);
            for (size_t k = 0; k < re.size(); ++k)
            {
                ASSERT_EQ (std::bit_cast<uint32_t> (re[k]), std::bit_cast<uint32_t> (expectedRe[k])) << "size " << n << ", input " << kind << ", bin " << k;
                ASSERT_EQ (std::bit_cast<uint32_t> (im[k]), std::bit_cast<uint32_t> (expectedIm[k])) << "size " << n << ", input " << kind << ", bin " << k;
            }

            if (kind == 3)  // a spectrum of signed zeros and a few values, as products leave them
                for (size_t k = 0; k < re.size(); ++k)
                {
                    re[k] = k % 3 == 0 ? -0.0f : k % 3 == 1 ? 0.0f : sample (random);
                    im[k] = k % 2 == 0 ? -0.0f : k % 5 == 0 ? sample (random) : 0.0f;
                }
            std::vector<float> back (n), expectedBack (n);
            ours.inverse (re.data(), im.data(), back.data());
            reference.inverse (re, im, expectedBack);
            for (size_t i = 0; i < n; ++i)
                ASSERT_EQ (std::bit_cast<uint32_t> (back[i]), std::bit_cast<uint32_t> (expectedBack[i])) << "size " << n << ", input " << kind << ", sample " << i;
        }
    }
}
