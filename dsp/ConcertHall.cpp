/*
 * A stereo reverb. render delays the input through per-channel pre-delay rings, passes it to
 * processFull and mixes the result with the dry signal. processFull takes the input in pairs: each
 * pair is pre-emphasised and decimated to one step, then delayed 480 steps in an input ring and
 * fed into two tank halves. The tank and nested allpasses, output taps and two one-step side
 * delays all work on one circular line addressed relative to lineHead, and each step's sums are
 * interpolated back to two samples and equalised. prepare has to run before render or processFull,
 * since until then the line, the rings and the pre-delay buffers are empty.
 */
#include "dsp/ConcertHall.h"

#include <algorithm>
#include <cmath>

namespace orvelhalla
{

namespace
{
    // The hall runs at half the rate between a pre-emphasis at its input and the matching
    // de-emphasis in its output filters; the output trim makes up the pair's gain.
    constexpr float preEmphasis = 0.7554991f;
    constexpr float outputTrim = 0.9999285f;
    // The two allpass branches of a polyphase half-band IIR filter (four first-order sections
    // each): the decimator going in and the interpolator coming out.
    constexpr std::array<float, 4> branchACoefficients { 0.03583279f, 0.27204013f, 0.5720572f, 0.8271248f };
    constexpr std::array<float, 4> branchBCoefficients { 0.13409014f, 0.42432487f, 0.70629215f, 0.9415031f };

    constexpr std::array<float, 4> tankAllpassCoefficients { -0.75f, -0.656f, -0.75f, -0.656f };
    constexpr std::array<float, 10> nestedAllpassCoefficients { -0.5f, -0.25f, -0.5f, -0.25f, -0.25f,
                                                                -0.5f, -0.25f, -0.5f, -0.25f, -0.25f };
    constexpr std::array<std::array<float, 2>, 10> nestedAllpassEnds { {
        { 1000, 2598 }, { 1110, 2240 }, { 2800, 5080 }, { 2900, 4304 }, { 3000, 3860 },
        { 7020, 8526 }, { 7120, 8312 }, { 8820, 11210 }, { 8920, 10426 }, { 9020, 10022 },
    } };

    // static_cast truncates toward zero, so each offset is the whole part of its scaled length.
    int truncated (float value) noexcept { return static_cast<int> (value); }
} // namespace

Tuning tuningForSize (float s) noexcept
{
    // c scales the offsets along the line and L the lengths inside the tank allpasses. At size 1
    // both are 1.2, and L stays 1.2 for every size from 0.5 up.
    const auto c = (0.8f * s + 0.2f) * 24000.0f / 20000.0f;
    const auto L = s >= 0.5f ? 1.2f : (1.6f * s + 0.4f) * 24000.0f / 20000.0f;

    // At size 1, m = 3 and o = 7227: the low ends of the first and third tank allpasses.
    const auto m = truncated (3.0f * c);
    const auto o = truncated (6023.0f * c);
    const auto p = m + truncated (140.0f * L);
    const auto q = o + truncated (120.0f * L);

    Tuning t;
    // Each entry is a {low end, high end} pair, and the second and fourth start one place past the
    // high end of the one before, so two allpasses sit back to back in each half.
    const std::array<std::array<int, 2>, 4> tank { { { m, p }, { p + 1, p + 1 + truncated (240.0f * L) },
                                                      { o, q }, { q + 1, q + 1 + truncated (200.0f * L) } } };
    for (size_t i = 0; i < 4; ++i)
    {
        t.tankApTaps[i] = tank[i][0];
        t.tankApTaps[i + 4] = tank[i][1];
    }
    t.tankApCoef = tankAllpassCoefficients;

    for (size_t i = 0; i < 10; ++i)
    {
        t.nestApTaps[i] = truncated (c * nestedAllpassEnds[i][0]);
        t.nestApTaps[i + 10] = truncated (c * nestedAllpassEnds[i][1]);
    }
    t.nestApCoef = nestedAllpassCoefficients;

    // Half A reads at about 11220·c and writes at 0; half B reads at about 6000·c and writes at
    // about 6020·c. On the conveyor, A's output reaches B's read tap about 6000·c steps later and
    // B's reaches A's about 5200·c steps later.
    t.tankTaps = { truncated (11220.0f * c), 0, truncated (6000.0f * c), truncated (6020.0f * c) };
    t.outTaps = { m + truncated (533.0f * L), truncated (2620.0f * c), truncated (8640.0f * c), truncated (5400.0f * c),
                  o + truncated (401.0f * L), truncated (8800.0f * c), truncated (2780.0f * c), truncated (11215.0f * c) };
    // Kept unrounded, in inner-rate steps (about 13452 at size 1), for updateLoopGains.
    t.loopLength = 11210.0f * c;
    return t;
}

// Computed during static initialisation; each ConcertHall's tuning starts as a copy of it.
const Tuning kMode0 = tuningForSize (1.0f);

// Four sections in series, each keeping its w as state; decimator and interpolator branches share
// this code with their own coefficient sets.
float ConcertHall::AllpassChain::process (float x, const std::array<float, 4>& coefficients) noexcept
{
    for (size_t i = 0; i < 4; ++i)
    {
        const auto g = coefficients[i];
        const auto w = x - g * state[i];
        x = g * w + state[i];
        state[i] = w;
    }
    return x;
}

// First order in transposed form: one state carries b1·x - a1·y on to the next sample.
float ConcertHall::EqSection::process (float x) noexcept
{
    const auto y = b0 * x + state;
    state = b1 * x - a1 * y;
    return y;
}

ConcertHall::ConcertHall() = default;

void ConcertHall::prepare (double rate)
{
    sampleRate = rate;
    line.assign (lineSize, 0.0f);
    inRingL.assign (inRingSize, 0.0f);
    inRingR.assign (inRingSize, 0.0f);
    lineHead = inHeadL = inHeadR = 0;

    splitStateA = splitStateB = toneStateA = toneStateB = 0.0f;
    decimatorL = decimatorR = {};
    interpolatorL = interpolatorR = {};
    sideA.fill (0.0f);
    sideB.fill (0.0f);
    sideIndexA = sideIndexB = 0;

    // Section 0 is the high cut, and section 1 is the low cut with b0 = 1 and b1 = -1, a zero at
    // DC. Section 2, with a1 = -preEmphasis, computes y = x + preEmphasis·y[n-1], undoing the
    // input's pre-emphasis.
    for (auto* eq : { &eqL, &eqR })
    {
        (*eq)[0] = { highCutA1, highCutB0, highCutB1, 0.0f };
        (*eq)[1] = { lowCutA1, 1.0f, -1.0f, 0.0f };
        (*eq)[2] = { -preEmphasis, 1.0f, 0.0f, 0.0f };
    }

    // Set after the rate is stored because the length depends on it; 20 ms at 48 kHz gives 960
    // samples.
    setPreDelay (20.0);
    dryGain = -4.3708262e-8f;
    wetGain = 1.0f;
}

void ConcertHall::setPreDelay (double milliseconds)
{
    // Rounded to the nearest sample and at least 1, so the modulo in render never divides by zero
    // and the ring length is the delay itself.
    preLength = std::max (1, static_cast<int> (sampleRate * milliseconds / 1000.0 + 0.5));
    preL.assign (static_cast<size_t> (preLength), 0.0f);
    preR.assign (static_cast<size_t> (preLength), 0.0f);
    preIndex = 0;
}

void ConcertHall::setSize (float size) noexcept
{
    tuning = tuningForSize (size);
    // The loop gains depend on the new loop length, so they are recomputed at once.
    updateLoopGains();
}

void ConcertHall::updateLoopGains() noexcept
{
    // The decay control maps onto 0.2 to 70 s of reverberation along a curve that gives the
    // short times most of its travel; each half of the loop then takes the square root of the
    // gain that loses 60 dB (ln 0.001 = -6.9077554) over that time at the inner rate of 24 kHz.
    const auto d = static_cast<double> (decay);
    // A decay of 0 gives 0.2 s and 1 gives 70 s, and the initial 0.42 gives about 3.98 s. Values
    // of 0 or below take the linear branch.
    const auto seconds = d > 0.0 ? 0.2 + 69.8 * std::pow (d, 1.0 / 0.2976526618003845) : 0.2 + 69.8 * d;
    const auto loop = static_cast<double> (tuning.loopLength);

    // At loop length 13452 and 3.98 s, exp(-6.9077554 × 13452 / 95520) ≈ 0.378, whose root ≈
    // 0.615. The low band's time is multiplied by lowDecayRatio, so its gain is nearer 1.
    gainHigh = static_cast<float> (std::abs (std::sqrt (std::exp (-6.9077554 * loop / (seconds * 24000.0)))));
    gainLow = static_cast<float> (std::abs (std::sqrt (std::exp (-6.9077554 * loop / (seconds * static_cast<double> (lowDecayRatio) * 24000.0)))));
}

void ConcertHall::applyOutputFilters() noexcept
{
    for (auto* eq : { &eqL, &eqR })
    {
        (*eq)[0].a1 = highCutA1;
        (*eq)[0].b0 = highCutB0;
        (*eq)[0].b1 = highCutB1;
        (*eq)[1].a1 = lowCutA1;
    }
}

void ConcertHall::render (const float* inL, const float* inR, float* outL, float* outR, int n)
{
    // A negative n counts as 0; the scratch only ever grows.
    const auto size = static_cast<size_t> (std::max (0, n));
    for (auto* scratch : { &delayedL, &delayedR, &wetL, &wetR })
        if (scratch->size() < size)
            scratch->resize (size);

    for (size_t i = 0; i < size; ++i)
    {
        // Each slot is read before it is overwritten, so a sample comes out exactly preLength
        // samples later.
        const auto slot = static_cast<size_t> (preIndex);
        delayedL[i] = preL[slot];
        delayedR[i] = preR[slot];
        preL[slot] = inL[i];
        preR[slot] = inR[i];
        preIndex = (preIndex + 1) % preLength;
    }

    processFull (delayedL.data(), delayedR.data(), wetL.data(), wetR.data(), n);

    for (size_t i = 0; i < size; ++i)
    {
        outL[i] = dryGain * inL[i] + wetGain * wetL[i];
        outR[i] = dryGain * inR[i] + wetGain * wetR[i];
    }
}

float ConcertHall::decimate (Decimator& d, float x0, float x1) noexcept
{
    // Branch A takes previousInput - preEmphasis·x0 at once, while branch B takes the value formed
    // from x0 and x1 only on the next call; the branches' average is the half-rate sample.
    const auto a = d.branchA.process (d.previousInput - preEmphasis * x0, branchACoefficients);
    const auto b = d.branchB.process (d.pendingBranchB, branchBCoefficients);
    d.pendingBranchB = x0 - preEmphasis * x1;
    d.previousInput = x1;
    return 0.5f * (a + b);
}

// The read value is split by a one-pole low-pass, lp = splitA·r + splitB·lp[n-1]. The low part is
// scaled by gainLow and the rest by gainHigh, the input is added, and the sum passes through the
// first-order tone shelf before being written at writeTap.
void ConcertHall::tankHalf (int readTap, int writeTap, float input, float& splitState, float& toneState) noexcept
{
    const auto r = at (readTap);
    const auto lp = splitA * r + splitState;
    splitState = lp * splitB;
    const auto v = (r - lp) * gainHigh + lp * gainLow + input;
    const auto y = toneB0 * v + toneState;
    toneState = toneA * y + toneB1 * v;
    at (writeTap) = y;
}

// side[index] takes the line's current value, and because index falls by one each step, side[index
// + 1] is what was stored the step before. The signal passing this offset therefore lags one extra
// step, and only two neighbouring slots are used at a time.
void ConcertHall::delayOneStep (int offset, std::array<float, sideSize>& side, int& index) noexcept
{
    auto& value = at (offset);
    side[static_cast<size_t> (index)] = value;
    value = side[static_cast<size_t> ((index + 1) & (sideSize - 1))];
    index = (index - 1) & (sideSize - 1);
}

void ConcertHall::processFull (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto& t = tuning;

    // One step per complete input pair; with an odd n the last sample is neither read nor written.
    for (int k = 0; 2 * k + 1 < n; ++k)
    {
        const auto i0 = static_cast<size_t> (2 * k), i1 = i0 + 1;

        inRingL[static_cast<size_t> (inHeadL)] = decimate (decimatorL, inL[i0], inL[i1]);
        inRingR[static_cast<size_t> (inHeadR)] = decimate (decimatorR, inR[i0], inR[i1]);

        // The input ring's head also falls by one each step, so head + 480 reads the value written
        // 480 steps before.
        const auto delayedInL = inRingL[static_cast<size_t> ((inHeadL + inputDelaySteps) & (inRingSize - 1))];
        const auto delayedInR = inRingR[static_cast<size_t> ((inHeadR + inputDelaySteps) & (inRingSize - 1))];
        tankHalf (t.tankTaps[0], t.tankTaps[1], delayedInL, splitStateA, toneStateA);
        tankHalf (t.tankTaps[2], t.tankTaps[3], delayedInR, splitStateB, toneStateB);

        // The stretch from lo to hi is this allpass's delay: hi becomes g·lo + hi and lo becomes
        // lo - g·y, with the coefficient scaled by diffusion1.
        for (size_t a = 0; a < static_cast<size_t> (t.tankApCount); ++a)
        {
            auto& lo = at (t.tankApTaps[a]);
            auto& hi = at (t.tankApTaps[a + 4]);
            const auto g = t.tankApCoef[a] * diffusion1;
            const auto y = lo * g + hi;
            const auto x = lo;
            hi = y;
            lo = x - y * g;
        }

        // The ranges of these allpasses nest (1000 to 2598 holds 1110 to 2240 before scaling), so
        // some sit inside the delays of others; g is scaled by diffusion2.
        for (size_t a = 0; a < static_cast<size_t> (t.nestApCount); ++a)
        {
            auto& lo = at (t.nestApTaps[a]);
            auto& hi = at (t.nestApTaps[a + 10]);
            const auto g = t.nestApCoef[a] * diffusion2;
            const auto b = hi;
            const auto w = lo - b * g;
            lo = w;
            hi = w * g + b;
        }

        float left = 0.0f, right = 0.0f;
        for (size_t tap = 0; tap < 4; ++tap)
        {
            left += outTapGain[tap] * at (t.outTaps[tap]);
            right += outTapGain[tap] * at (t.outTaps[tap + 4]);
        }

        // Just below the high ends of the fifth and tenth nested allpasses.
        delayOneStep (t.nestApTaps[10 + 4] - 1, sideA, sideIndexA);
        delayOneStep (t.nestApTaps[10 + 9] - 1, sideB, sideIndexB);

        auto finish = [] (float x, std::array<EqSection, 3>& eq)
        {
            for (auto& section : eq)
                x = section.process (x);
            return x * outputTrim;
        };

        // Branch A gives the even sample and branch B the odd one of each output pair, both from
        // the same step's sum; the equaliser then runs once per output sample, at the full rate.
        outL[i0] = finish (interpolatorL.branchA.process (left, branchACoefficients), eqL);
        outL[i1] = finish (interpolatorL.branchB.process (left, branchBCoefficients), eqL);
        outR[i0] = finish (interpolatorR.branchA.process (right, branchACoefficients), eqR);
        outR[i1] = finish (interpolatorR.branchB.process (right, branchBCoefficients), eqR);

        // The heads fall only after the step, so every offset above refers to the same head. The
        // mask wraps -1 to size - 1, which holds because both sizes are powers of two.
        lineHead = (lineHead - 1) & (lineSize - 1);
        inHeadL = (inHeadL - 1) & (inRingSize - 1);
        inHeadR = (inHeadR - 1) & (inRingSize - 1);
    }
}

} // namespace orvelhalla
