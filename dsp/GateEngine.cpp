/*
 * A stereo gate for a high band, run one sample at a time. configure stores the control values and
 * recomputes the attack, release and hold targets. process rebuilds the band filter when its
 * control has changed, follows the mid level with attack, hold and release, and turns it into a
 * gain that drops below 1 only above the threshold. In mode 1 that share of each channel's
 * high-pass output is subtracted before a DC blocker. New targets and threshold reach the running
 * values only at the end of each block's first sample.
 */
#include "dsp/GateEngine.h"

#include <algorithm>
#include <cmath>

namespace drgate
{

namespace
{
    constexpr double pi = 3.14159265358979323846;

    // A time constant covers 99 % of a step in its time: 1 % of the step is left.
    constexpr double stepLeft = 0.01;
    constexpr double secondsPerMillisecond = 0.001;

    constexpr double attackMs = 1.0;
    constexpr double holdSeconds = 0.01;
    // The detector's times and the expander's ratio from a reset until the first sample, when the
    // controls' values (taken up one sample late, like every setting) replace them.
    constexpr double attackMsAtReset = 10.0, releaseMsAtReset = 100.0;
    constexpr double ratioAtReset = 10.0, expanderRatio = 20.0;

    constexpr double thresholdControlOffsetDb = 100.0;  // the threshold control reads dB + 100
    constexpr double percent = 100.0;
    constexpr double cutoffHzPerStep = 10.0, lowestCutoffHz = 1.0;  // the band's cutoff: 10 x control + 1 Hz

    // 20 / ln 10 and its inverse: the level's natural logarithm in dB, and back.
    constexpr double decibelsPerNeper = 8.685889638065037, nepersPerDecibel = 0.1151292546497;

    constexpr double midWeight = 0.5;      // the detector follows (left + right) / 2
    constexpr double dcBlockerPole = 0.999;
} // namespace

// For 1 ms at 48 kHz the step spans 48 samples and the coefficient is 0.01^(1/48) ≈ 0.909.
double Engine::coefficientFor (double rate, double milliseconds) noexcept
{
    // 99 % of a step covered in the given time.
    return std::pow (stepLeft, 1.0 / (secondsPerMillisecond * rate * milliseconds));
}

void Engine::timeConstantsFor (double rate) noexcept
{
    attackTarget = coefficientFor (rate, attackMs);
    releaseTarget = coefficientFor (rate, releaseMs);
    // Truncated: 480 samples at 48 kHz.
    holdTarget = static_cast<int> (holdSeconds * rate);
}

void Engine::configure (double thresholdControl, double releaseMilliseconds, double filterControlValue, double mix, int gateMode) noexcept
{
    threshold = thresholdControl;
    releaseMs = releaseMilliseconds;
    // Only a changed value marks the filter stale, so its coefficients are recomputed at the next
    // process and not on every configure.
    if (filterControl != filterControlValue)
        filterReady = false;
    filterControl = filterControlValue;
    mixPercent = mix;
    mode = gateMode;
    timeConstantsFor (sampleRate);
}

void Engine::resetFor (double rate) noexcept
{
    sampleRate = rate;
    timeConstantsFor (rate);
    // The hold length is set directly here, while attack and release use the reset times until the
    // first sample takes up the targets.
    holdLength = static_cast<int> (holdSeconds * rate);
    envelope = 0.0;
    holdCount = 0;
    attackCoef = coefficientFor (rate, attackMsAtReset);
    releaseCoef = coefficientFor (rate, releaseMsAtReset);
    ratio = ratioAtReset;
    thresholdDb = 0.0;
    denormOffset = antiDenormalOffset;

    for (auto& filter : bandFilter)
        filter.ic1eq = filter.ic2eq = 0.0;
    filterReady = false;

    for (auto& blocker : dcBlocker)
        blocker = {};
}

void Engine::process (const double* in1, const double* in2, double* out1, double* out2, int n) noexcept
{
    if (n <= 0)
        return;

    if (! filterReady)
    {
        // A control of 100 gives 1001 Hz; g = tan(π·fc / rate) is the prewarped gain of the
        // trapezoidal state-variable filter below.
        const auto g = std::tan (pi * (cutoffHzPerStep * filterControl + lowestCutoffHz) / sampleRate);
        for (auto& filter : bandFilter)
        {
            filter.a1 = 1.0 / ((2.0 + g) * g + 1.0);
            filter.a2 = g * filter.a1;
            filter.a3 = g * filter.a2;
            filter.m0 = highPassInput;
            filter.m1 = highPassBand;
            filter.m2 = highPassLow;
        }
        filterReady = true;
    }

    // The targets are read once per block, so every sample takes up the same values.
    const auto attack = attackTarget;
    const auto release = releaseTarget;
    const auto mix = mixPercent / percent;
    const auto newThreshold = threshold - thresholdControlOffsetDb;
    const auto newHoldLength = holdTarget;

    const double* inputs[] { in1, in2 };
    double* outputs[] { out1, out2 };

    for (int i = 0; i < n; ++i)
    {
        // The offset flips sign every sample and is subtracted from both inputs; mode 1 adds it
        // back, so it cancels in the dry path.
        const auto o = denormOffset;
        denormOffset = -o;
        const double s[] { inputs[0][i] - o, inputs[1][i] - o };

        const auto level = std::abs ((s[0] + s[1]) * midWeight);
        // A rising level restarts the hold and moves the envelope toward it by the attack
        // coefficient; a falling one is held for holdLength samples before the release starts.
        if (level > envelope)
        {
            holdCount = 0;
            envelope = level + (envelope - level) * attackCoef;
        }
        else if (holdCount < holdLength)
        {
            ++holdCount;
        }
        else
        {
            envelope = level + (envelope - level) * releaseCoef;
        }

        // An envelope of exactly 0 gives levelDb = -inf, so w = 0 and the gain is 1.
        const auto levelDb = decibelsPerNeper * std::log (std::abs (envelope));
        // With ratio 20, a threshold of -40 dB and a level of -30 dB, w = 0.95 × -10 = -9.5 dB and
        // bandGain ≈ 0.335.
        const auto w = std::min (0.0, (1.0 - 1.0 / ratio) * (thresholdDb - levelDb));
        const auto bandGain = std::exp (nepersPerDecibel * w);

        for (size_t c = 0; c < 2; ++c)
        {
            auto& f = bandFilter[c];
            // The band and low outputs come from the two integrator states, which then advance as
            // 2·output - state.
            const auto d = s[c] - f.ic2eq;
            const auto bp = f.a1 * f.ic1eq + f.a2 * d;
            const auto lp = f.ic2eq + f.a2 * f.ic1eq + f.a3 * d;
            f.ic1eq = 2.0 * bp - f.ic1eq;
            f.ic2eq = 2.0 * lp - f.ic2eq;
            const auto high = f.m0 * s[c] + f.m1 * bp + f.m2 * lp;

            double y = 0.0;
            // Mode 1 gives input - mix·bandGain·high, so below threshold at 100 % mix the whole
            // high band is removed. Mode 0 passes the input, and other modes keep what the output
            // buffer already holds.
            if (mode == 1)
                y = o + (1.0 - mix) * s[c] + mix * (s[c] - bandGain * high);
            else if (mode == 0)
                y = inputs[c][i];
            else
                y = outputs[c][i];

            auto& dc = dcBlocker[c];
            // y = x - x[n-1] + 0.999·y[n-1], applied in every mode.
            dc.yPrev = dcBlockerPole * dc.yPrev + y - dc.xPrev;
            dc.xPrev = y;
            outputs[c][i] = dc.yPrev;
        }

        // From the second sample on these assignments repeat the same values.
        ratio = expanderRatio;
        thresholdDb = newThreshold;
        attackCoef = attack;
        releaseCoef = release;
        holdLength = newHoldLength;
    }

    holdLength = newHoldLength;
}

} // namespace drgate
