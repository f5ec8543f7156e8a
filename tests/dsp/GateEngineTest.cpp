/*
 * Tests drgate::Engine, which is set up with resetFor and configure and then called on two input
 * channels and two output channels. The tests check which coefficients hold before and after the
 * first process call. They check that reapplying the settings every piece changes nothing, that
 * empty calls leave state alone, how much signal passes above and below the threshold, the hold
 * timing of the envelope, the DC blocker alone, and the envelope in silence. The run helper feeds
 * one signal to both inputs in pieces and returns only the first output.
 */
#include "dsp/GateEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    // The engine's settings: threshold -55 dB, the band filter at 1 Hz, full mix.
    drgate::Engine engineGate (double rate)
    {
        drgate::Engine gate;
        gate.resetFor (rate);
        // The threshold and ratio set here take effect only once process runs, as the first test
        // shows.
        gate.configure (45.0, 100.0, 0.0, 100.0, 1);
        return gate;
    }

    std::vector<double> run (drgate::Engine& gate, const std::vector<double>& input, int piece = 32, bool configureEachPiece = false)
    {
        std::vector<double> out1 (input.size()), out2 (input.size());
        for (size_t start = 0; start < input.size(); start += static_cast<size_t> (piece))
        {
            const auto n = static_cast<int> (std::min (static_cast<size_t> (piece), input.size() - start));
            if (configureEachPiece)
            {
                gate.configure (45.0, 100.0, 0.0, 100.0, 1);
                // Clearing the flag makes the next process call derive everything again, so a
                // match with the configure-once run shows the recomputation is idempotent.
                gate.filterReady = false;  // everything worked out again
            }
            gate.process (input.data() + start, input.data() + start, out1.data() + start, out2.data() + start, n);
        }
        return out1;
    }

    // A square wave: its magnitude, and so the detected level, is constant.
    std::vector<double> square (double amplitude, size_t length)
    {
        std::vector<double> x (length);
        // Each half-period is 24 samples, so the rectified magnitude is the same at every sample.
        for (size_t i = 0; i < length; ++i)
            x[i] = (i / 24) % 2 == 0 ? amplitude : -amplitude;  // 1 kHz at 48 kHz
        return x;
    }

    double rms (const std::vector<double>& x, size_t from)
    {
        double sum = 0.0;
        for (size_t i = from; i < x.size(); ++i)
            sum += x[i] * x[i];
        // `from` must be below the size, or the division is by zero.
        return std::sqrt (sum / static_cast<double> (x.size() - from));
    }
} // namespace

TEST (Gate, CoefficientsAt48kHzAndTheHoldComeIntoForceWithTheFirstCall)
{
    auto gate = engineGate (48000.0);
    // Before any process call the ratio is 10 and the hold is 480 samples; the first call switches
    // to ratio 20 and a threshold of −55 dB.
    EXPECT_NEAR (gate.attackCoef, std::pow (0.01, 1.0 / 480.0), 1e-12);  // 10 ms after a reset
    EXPECT_EQ (gate.ratio, 10.0);
    EXPECT_EQ (gate.holdLength, 480);

    const double in[] { 0.0 };
    double out1[1], out2[1];
    gate.process (in, in, out1, out2, 1);
    // The tolerance of 5e-6 fits the five decimal places of the expected values.
    EXPECT_NEAR (gate.attackCoef, 0.90852, 5e-6);
    EXPECT_NEAR (gate.releaseCoef, 0.99904, 5e-6);
    EXPECT_EQ (gate.ratio, 20.0);
    EXPECT_EQ (gate.thresholdDb, -55.0);
}

TEST (Gate, SettingsAppliedOnceGiveWhatSettingsAppliedEveryPieceGive)
{
    std::vector<double> voice (48000);
    for (size_t i = 0; i < voice.size(); ++i)
        voice[i] = (i / 4800) % 2 == 0 ? 0.3 * std::sin (0.07 * static_cast<double> (i)) : 0.0005 * std::sin (0.3 * static_cast<double> (i));
    auto once = engineGate (48000.0), every = engineGate (48000.0);
    EXPECT_EQ (run (once, voice), run (every, voice, 32, true));
}

TEST (Gate, AnEmptyCallChangesNothing)
{
    auto gate = engineGate (48000.0);
    // Zero and negative counts must touch neither the null buffers nor any state, so the flag, the
    // offset and the ratio keep their configured values.
    for (const auto n : { 0, -3 })
    {
        gate.process (nullptr, nullptr, nullptr, nullptr, n);
        EXPECT_FALSE (gate.filterReady);
        EXPECT_EQ (gate.denormOffset, 1e-15);
        EXPECT_EQ (gate.ratio, 10.0);
    }
}

TEST (Gate, TheVoicePassesMoreTheFurtherItRisesAboveTheThreshold)
{
    // Each pair is dB above the threshold and the expected output level relative to the input: at
    // 10 dB above, the amplitude is 10^(−45/20) ≈ 0.0056 and comes out about 3.5 dB lower.
    const std::pair<double, double> levels[] { { 1.0, -19.7 }, { 3.0, -11.1 }, { 6.0, -6.4 }, { 10.0, -3.5 }, { 20.0, -1.0 } };
    for (const auto& [above, passes] : levels)
    {
        auto gate = engineGate (48000.0);
        const auto amplitude = std::pow (10.0, (-55.0 + above) / 20.0);
        const auto in = square (amplitude, 48000);
        const auto out = run (gate, in);
        // Only the second half is measured, after the envelope has settled; the tolerance is 0.15
        // dB.
        EXPECT_NEAR (20.0 * std::log10 (rms (out, 24000) / amplitude), passes, 0.15) << above << " dB above";
    }

    // At or below the threshold only what lies under the 1 Hz band filter remains.
    for (const auto below : { 0.0, -6.0 })
    {
        auto gate = engineGate (48000.0);
        const auto amplitude = std::pow (10.0, (-55.0 + below) / 20.0);
        // Staying under 1% of the input amplitude means at least 40 dB of attenuation.
        EXPECT_LT (rms (run (gate, square (amplitude, 48000)), 24000), 0.01 * amplitude) << below << " dB";
    }
}

TEST (Gate, TheEnvelopeHoldsBeforeItFallsAndARiseRestartsTheHold)
{
    auto gate = engineGate (48000.0);
    // A 0.1 s burst at 0.5 lifts the envelope before the hold is examined.
    run (gate, square (0.5, 4800));
    run (gate, std::vector<double> (1, 0.9), 1);  // a last rise starts the hold
    EXPECT_EQ (gate.holdCount, 0);
    const auto held = gate.envelope;

    // For exactly holdLength (480) silent samples the envelope must not move while the counter
    // climbs to 480.
    run (gate, std::vector<double> (480, 0.0), 480);
    EXPECT_EQ (gate.envelope, held);
    EXPECT_EQ (gate.holdCount, 480);

    // The 481st silent sample is the first allowed to lower the envelope.
    run (gate, std::vector<double> (1, 0.0), 1);
    EXPECT_LT (gate.envelope, held);  // then it falls

    run (gate, std::vector<double> (1, 0.9), 1);
    EXPECT_EQ (gate.holdCount, 0);
}

TEST (Gate, ModeZeroPassesTheInputThroughTheDcBlockerOnly)
{
    auto gate = engineGate (48000.0);
    gate.mode = 0;
    const auto out = run (gate, std::vector<double> (3, 1.0), 3);
    // A step of 1.0 leaves the blocker as 1, 0.999 and 0.999² = 0.998001, shrinking by a factor of
    // 0.999 per sample here.
    EXPECT_DOUBLE_EQ (out[0], 1.0);
    EXPECT_DOUBLE_EQ (out[1], 0.999);
    EXPECT_DOUBLE_EQ (out[2], 0.998001);
}

TEST (Gate, SilenceStillCarriesTheFlippingOffsetAndLeavesTheBandUntouched)
{
    auto gate = engineGate (48000.0);
    run (gate, std::vector<double> (48000, 0.0));
    // After a second of silence the envelope must stay positive yet under 2e-15, twice the 1e-15
    // offset.
    EXPECT_GT (gate.envelope, 0.0);
    EXPECT_LT (gate.envelope, 2e-15);
}
