/*
 * Tests the warps vocoder port: its tables and delays, the conversion of float samples to 16-bit
 * frames, the host's output on silent and voiced modulators, reset reproducibility, the bridge's
 * delay and reported latency, the band-gain ramp after Init, and a bit-exact match of the filter
 * bank against a plain reference. The host is driven by runHost in fixed 60-sample blocks. The
 * bridge is driven by runBridge through run96 in calls of any size, in place. Outputs are compared
 * either exactly or against peaks found by loudest over a sample range.
 */
#include "dsp/warps/FilterBank.h"
#include "dsp/warps/Modulator.h"
#include "dsp/warps/WarpsBridge.h"
#include "dsp/warps/WarpsHost.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

using wrtx::WarpsBridge;
using wrtx::WarpsHost;

namespace
{
    // Every engine test uses the breath parameters, so a change to that preset reaches all of them
    // through this one call.
    WarpsHost::Params engineParams() { return WarpsHost::breathParams(); }

    // A voice-like modulator: noise bursts that come and go.
    std::vector<float> bursts (size_t length, int seed)
    {
        // A fixed seed gives the same noise on every run, which the exact comparisons against
        // earlier runs depend on.
        juce::Random random (seed);
        std::vector<float> x (length);
        for (size_t i = 0; i < length; ++i)
            x[i] = (i / 4800) % 2 == 0 ? (random.nextFloat() - 0.5f) * 0.6f : 0.0f;
        return x;
    }

    std::vector<float> runHost (WarpsHost& host, const std::vector<float>& modulator, const float* carrier = nullptr)
    {
        std::vector<float> out (modulator.size());
        // Only whole 60-sample blocks are processed, and any shorter tail stays zero. With 6000
        // samples that is exactly 100 calls; with 6030 the last 30 outputs stay 0.
        for (size_t start = 0; start + 60 <= modulator.size(); start += 60)
            host.process (carrier != nullptr ? carrier + start : nullptr, modulator.data() + start, out.data() + start, nullptr);
        return out;
    }

    std::vector<float> runBridge (WarpsBridge& bridge, const std::vector<float>& input, int callSize)
    {
        // The bridge works in place, so the output starts as a copy of the input and each call
        // overwrites its own span.
        std::vector<float> out (input);
        for (size_t start = 0; start < out.size(); start += static_cast<size_t> (callSize))
        {
            // The last call takes whatever remains. For 6000 samples in calls of 512, that is
            // eleven calls of 512 and one of 368.
            const auto n = static_cast<int> (std::min (static_cast<size_t> (callSize), out.size() - start));
            bridge.run96 (out.data() + start, nullptr, n);
        }
        return out;
    }

    // Peak absolute value over the half-open range [from, to).
    float loudest (const std::vector<float>& x, size_t from, size_t to)
    {
        float peak = 0.0f;
        for (size_t i = from; i < to; ++i)
            peak = std::max (peak, std::abs (x[i]));
        return peak;
    }
} // namespace

TEST (Warps, TheTablesAreWhole)
{
    // Each decimation filter's taps must sum to 1, which gives unity gain at DC so that decimating
    // does not change the level.
    EXPECT_NEAR (std::accumulate (warps::firDecimateBy3.begin(), warps::firDecimateBy3.end(), 0.0), 1.0, 1e-5);
    EXPECT_NEAR (std::accumulate (warps::firDecimateBy4.begin(), warps::firDecimateBy4.end(), 0.0), 1.0, 1e-5);
    EXPECT_EQ (WarpsHost::vocoderDelay(), 256);

    // One expected delay-line size per band, indexed by band number; it must have warps::numBands
    // entries.
    const int expectedSlots[] { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 18, 30, 40, 48, 54, 251 };
    for (int band = 0; band < warps::numBands; ++band)
        EXPECT_EQ (warps::FilterBank::delaySizeFor (band), expectedSlots[band]) << "band " << band;

    EXPECT_NEAR (warps::lut_midi_to_f_high[151] * 4.0f, 0.13067f, 1e-5f);  // note 103
    EXPECT_EQ (warps::lut_midi_to_f_high[200], 0.125f);
    EXPECT_NEAR (warps::Modulator::releaseFor (0.77178228f), 1.0f / 6.0f, 1e-6f);
    EXPECT_EQ (warps::Modulator::vocoderAmount (0.77178228f), 1.0f);
}

TEST (Warps, SamplesBecomeFramesSafely)
{
    // The pairs imply a scale of 32768 (0.5 gives 16384) with clamping to [-32768, 32767]. A tiny
    // negative value rounds to 0, NaN gives 0, and infinity clamps to 32767.
    const std::pair<float, short> cases[] { { 0.5f, 16384 }, { -0.5f, -16384 }, { 2.5f, 32767 }, { -3.0f, -32768 },
                                            { -0.00001f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 },
                                            { std::numeric_limits<float>::infinity(), 32767 } };
    for (const auto& [sample, frame] : cases)
        EXPECT_EQ (WarpsHost::toFrame (sample), frame) << sample;
}

TEST (Warps, ASilentModulatorGivesSilenceAndAVoiceGivesBreath)
{
    WarpsHost host;
    host.setParams (engineParams());
    host.reset();

    const auto silent = runHost (host, std::vector<float> (96000, 0.0f));
    // Only the second half is required to be exactly zero; the first 48000 outputs are not
    // checked.
    EXPECT_EQ (loudest (silent, 48000, 96000), 0.0f);

    const auto voiced = runHost (host, bursts (96000, 3));
    EXPECT_GT (loudest (voiced, 0, 96000), 0.01f);
    // A voiced modulator must reach above 0.01 somewhere and never exceed full scale.
    EXPECT_LE (loudest (voiced, 0, 96000), 1.0f);
}

TEST (Warps, AfterAResetTheSameVoiceGivesTheSameBreath)
{
    WarpsHost host;
    host.setParams (engineParams());
    host.reset();
    const auto input = bursts (24000, 5);
    const auto first = runHost (host, input);

    runHost (host, bursts (12000, 8));
    host.reset();
    // Exact vector equality: after reset, no state left from the unrelated second input may change
    // a single output sample.
    EXPECT_EQ (runHost (host, input), first);
}

TEST (Warps, WithoutAnInternalCarrierANullCarrierIsSilent)
{
    auto params = engineParams();
    // With carrier shape 0 and no external carrier passed, the host must give exact silence.
    params.carrierShape = 0;
    WarpsHost host;
    host.setParams (params);
    host.reset();
    EXPECT_EQ (loudest (runHost (host, bursts (24000, 4)), 0, 24000), 0.0f);
}

TEST (Warps, TheBridgeDelaysTheModulatorByExactlyOneBlockForAnyCallSize)
{
    const auto input = bursts (6000, 6);

    WarpsHost reference;
    reference.setParams (engineParams());
    reference.reset();
    const auto direct = runHost (reference, input);

    // Call sizes below, equal to, just above and well above the 60-sample block, to show the
    // one-block delay does not depend on how the host splits its calls.
    for (const auto callSize : { 1, 60, 61, 512 })
    {
        WarpsBridge bridge;
        // Prepared at 96 kHz, the bridge's own rate, with a 512-sample maximum block.
        bridge.prepare (96000.0, 512, 1, WarpsHost::vocoderDelay(), false);
        bridge.setParams (0, engineParams());
        const auto out = runBridge (bridge, input, callSize);

        for (size_t i = 0; i < 60; ++i)
            ASSERT_EQ (out[i], 0.0f) << "call size " << callSize;
        for (size_t i = 60; i < out.size(); ++i)
            ASSERT_EQ (out[i], direct[i - 60]) << "call size " << callSize << " sample " << i;
    }
}

TEST (Warps, TheBridgeReportsItsDelayAtTheHostRate)
{
    WarpsBridge at96k;
    at96k.prepare (96000.0, 512, 1, WarpsHost::vocoderDelay(), false);
    EXPECT_FALSE (at96k.atRate.active);
    // At 96 kHz no rate runner is used, and the latency is the vocoder delay of 256 plus the
    // 60-sample block, giving 316.
    EXPECT_EQ (at96k.latency(), 316);

    WarpsBridge at48k;
    at48k.prepare (48000.0, 512, 1, WarpsHost::vocoderDelay(), false);
    EXPECT_TRUE (at48k.atRate.active);
    // At 48 kHz the runner is active and the latency is reported at the host rate: at least 316 /
    // 2 = 158.
    EXPECT_GE (at48k.latency(), 158);

    // Through the runner the breath still follows the voice.
    at48k.setParams (0, engineParams());
    auto voice = bursts (48000, 9);
    // Processes the voice in place in one call of 48000 samples, so the check below reads the
    // output.
    at48k.process (voice.data(), nullptr, static_cast<int> (voice.size()));
    EXPECT_GT (loudest (voice, 0, voice.size()), 0.01f);
}

TEST (Warps, TheFirstBlockAfterAResetRampsTheBandGainsUpFromZero)
{
    warps::Vocoder vocoder;
    // A freshly initialised vocoder has previous band gains that start at zero, so its first block
    // ramps up from them.
    vocoder.Init (96000.0f);
    vocoder.release = 1.0f / 6.0f;
    std::vector<float> modulator (60, 0.25f), carrier (60, 0.25f), out (60);

    vocoder.Process (modulator.data(), carrier.data(), out.data(), 60);
    // After one block each band's stored gain pair is g1 = 0 and g2 = 1.
    for (const auto& gain : vocoder.previousGain)
    {
        EXPECT_EQ (gain.g1, 0.0f);  // at shift 0.5 the band gain is its follower alone
        EXPECT_EQ (gain.g2, 1.0f);
    }

    vocoder.formantShift = 0.8f;
    vocoder.Process (modulator.data(), carrier.data(), out.data(), 60);
    // A different formant shift must move band 5's pair away from that: g1 above 0 and g2 below 1.
    EXPECT_GT (vocoder.previousGain[5].g1, 0.0f);
    EXPECT_LT (vocoder.previousGain[5].g2, 1.0f);
}

namespace
{
    // The filter bank's analysis written the plain way, one band and one output at a time: the
    // bank runs bands side by side and decimates whole blocks at once, and must still give these
    // floats exactly (the breath in every render depends on them).
    struct OneAtATimeAnalysis
    {
        template <size_t Factor, size_t Taps>
        struct Decimation
        {
            // The last Taps input samples, oldest first; it starts as zeros, so it begins as
            // though silence came before the first block.
            std::array<float, Taps> history {};

            void run (const float* in, float* out, int n, const std::array<float, Taps>& h)
            {
                // Emits n / Factor outputs, and any leftover input is dropped, so n must be a
                // multiple of Factor.
                for (size_t m = 0; m < static_cast<size_t> (n) / Factor; ++m)
                {
                    // Shifts the history left by Factor, then appends the Factor newest inputs at
                    // its end.
                    std::copy (history.begin() + Factor, history.end(), history.begin());
                    for (size_t j = 0; j < Factor; ++j)
                        history[Taps - Factor + j] = in[Factor * m + j];
                    float sum = 0.0f;
                    for (size_t k = 0; k < Taps; ++k)
                        sum += h[k] * history[Taps - 1 - k];
                    out[m] = sum;
                }
            }
        };

        static void runBand (warps::FilterBank::Band& band, const float* source, int count, int kind)
        {
            for (int k = 0; k < count; ++k)
            {
                auto z = source[k];
                // Four sections in series, each feeding the next. The first two use f1/d1 and the
                // last two f2/d2.
                for (size_t s = 0; s < 4; ++s)
                {
                    auto& section = band.sections[s];
                    const auto f = s < 2 ? band.f1 : band.f2, d = s < 2 ? band.d1 : band.d2;
                    // a is updated first, from the old b; e is then formed from the new a, and b
                    // updates after it. This order must match the bank's exactly for the bits to
                    // agree.
                    section.a = section.a + f * section.b;
                    const auto e = -f * section.a - d * section.b;
                    float y;
                    // kind 0 is the first band, kind 2 the last band, and kind 1 every band
                    // between, each taking a different output from the sections.
                    if (kind == 0)
                    {
                        section.b = section.b + z + e;
                        y = f * section.a;
                    }
                    else if (kind == 2)
                    {
                        section.b = section.b + z + e;
                        y = z - f * section.a - d * section.b;
                    }
                    else
                    {
                        section.b = section.b + z + section.previousInput + e;
                        y = d * section.b;
                    }
                    section.previousInput = z;
                    z = y;
                }
                // The band's output after the four sections, scaled by postGain.
                band.samples[static_cast<size_t> (k)] = z * band.postGain;
            }
        }

        void analyze (const float* in, int n)
        {
            // Input to the 32k stream by 3, then that stream to the 8k stream by 4, so 96 inputs
            // give 32 and then 8 samples, the sizes of the buffers below.
            to32k.run (in, at32k.data(), n, warps::firDecimateBy3);
            to8k.run (at32k.data(), at8k.data(), n / 3, warps::firDecimateBy4);
            for (size_t i = 0; i < bands.size(); ++i)
            {
                // The band's group picks its source stream: 0 is the 8k stream, 1 the 32k stream,
                // any other value the undecimated input.
                const float* source = bands[i].group == 0 ? at8k.data() : (bands[i].group == 1 ? at32k.data() : in);
                runBand (bands[i], source, n / bands[i].decimation, i == 0 ? 0 : (i + 1 == bands.size() ? 2 : 1));
            }
        }

        std::array<warps::FilterBank::Band, warps::numBands> bands;
        Decimation<3, 36> to32k;
        Decimation<4, 48> to8k;
        std::array<float, 32> at32k {};
        std::array<float, 8> at8k {};
    };
} // namespace

TEST (Warps, TheFilterBankSplitsAsOneBandAndOneOutputAtATimeDoToTheBit)
{
    warps::FilterBank bank;
    bank.Init (96000.0f);
    OneAtATimeAnalysis reference;
    // Copies the bank's initialised coefficients and states, so both sides start identical.
    reference.bands = bank.bands;

    // Blocks of every size the vocoder may be given (multiples of 12 up to 96), on bursts with
    // silences between them, where the states decay towards zero.
    const auto input = bursts (96000, 9);
    // Every size is a multiple of 12 (3 × 4), so both decimation stages divide each block evenly.
    const int sizes[] { 96, 12, 60, 96, 24, 84 };
    size_t at = 0;
    // Stops once fewer than 96 input samples remain, so no call ever reads past the input.
    for (int call = 0; at + 96 <= input.size(); ++call)
    {
        const auto n = sizes[call % 6];
        bank.Analyze (input.data() + at, n);
        reference.analyze (input.data() + at, n);
        for (size_t b = 0; b < bank.bands.size(); ++b)
            for (int k = 0; k < n / bank.bands[b].decimation; ++k)
                ASSERT_EQ (std::bit_cast<uint32_t> (bank.bands[b].samples[static_cast<size_t> (k)]),
                           std::bit_cast<uint32_t> (reference.bands[b].samples[static_cast<size_t> (k)]))
                    << "call " << call << ", band " << b << ", sample " << k;
        at += static_cast<size_t> (n);
    }
}
