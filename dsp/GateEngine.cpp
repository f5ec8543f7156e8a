#include "dsp/GateEngine.h"

#include <algorithm>
#include <cmath>

namespace drgate
{

double Engine::coefficientFor (double rate, double milliseconds) noexcept
{
    // 99 % of a step covered in the given time.
    return std::pow (kPowBase, kOne / (kMsToS * rate * milliseconds));
}

void Engine::timeConstantsFor (double rate) noexcept
{
    attackTarget = coefficientFor (rate, kAttackMs);
    releaseTarget = coefficientFor (rate, releaseMs);
    holdTarget = static_cast<int> (kHoldSecs * rate);
}

void Engine::configure (double thresholdControl, double releaseMilliseconds, double filterControlValue, double mix, int gateMode) noexcept
{
    threshold = thresholdControl;
    releaseMs = releaseMilliseconds;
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
    holdLength = static_cast<int> (kHoldSecs * rate);
    envelope = 0.0;
    holdCount = 0;
    attackCoef = coefficientFor (rate, 10.0);
    releaseCoef = coefficientFor (rate, 100.0);
    ratio = kTen;
    thresholdDb = 0.0;
    denormOffset = kAntiDenorm;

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
        const auto g = std::tan (kPi * (kTen * filterControl + kOne) / sampleRate);
        for (auto& filter : bandFilter)
        {
            filter.a1 = kOne / ((kTwo + g) * g + kOne);
            filter.a2 = g * filter.a1;
            filter.a3 = g * filter.a2;
            filter.m0 = kOne;
            filter.m1 = kNegTwo;
            filter.m2 = kNegOne;
        }
        filterReady = true;
    }

    const auto attack = attackTarget;
    const auto release = releaseTarget;
    const auto mix = mixPercent / kHundred;
    const auto newThreshold = threshold - kHundred;
    const auto newHoldLength = holdTarget;

    const double* inputs[] { in1, in2 };
    double* outputs[] { out1, out2 };

    for (int i = 0; i < n; ++i)
    {
        const auto o = denormOffset;
        denormOffset = -o;
        const double s[] { inputs[0][i] - o, inputs[1][i] - o };

        const auto level = std::abs ((s[0] + s[1]) * kHalf);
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

        const auto levelDb = kLinToDb * std::log (std::abs (envelope));
        const auto w = std::min (0.0, (kOne - kOne / ratio) * (thresholdDb - levelDb));
        const auto bandGain = std::exp (kDbToLin * w);

        for (size_t c = 0; c < 2; ++c)
        {
            auto& f = bandFilter[c];
            const auto d = s[c] - f.ic2eq;
            const auto bp = f.a1 * f.ic1eq + f.a2 * d;
            const auto lp = f.ic2eq + f.a2 * f.ic1eq + f.a3 * d;
            f.ic1eq = kTwo * bp - f.ic1eq;
            f.ic2eq = kTwo * lp - f.ic2eq;
            const auto high = f.m0 * s[c] + f.m1 * bp + f.m2 * lp;

            double y = 0.0;
            if (mode == 1)
                y = o + (kOne - mix) * s[c] + mix * (s[c] - bandGain * high);
            else if (mode == 0)
                y = inputs[c][i];
            else
                y = outputs[c][i];

            auto& dc = dcBlocker[c];
            dc.yPrev = kDcPole * dc.yPrev + y - dc.xPrev;
            dc.xPrev = y;
            outputs[c][i] = dc.yPrev;
        }

        ratio = kLvlScale;
        thresholdDb = newThreshold;
        attackCoef = attack;
        releaseCoef = release;
        holdLength = newHoldLength;
    }

    holdLength = newHoldLength;
}

} // namespace drgate
