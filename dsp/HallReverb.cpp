/*
 * Wraps a ConcertHall core that always runs at 48 kHz. prepare readies the core, the staging and
 * the AtRate runner for the host rate. setShape and setDecay clamp their controls, compare them
 * with cached copies, and compute the core's coefficients only for controls that changed.
 * processAt48k hands the core even sample counts only, carrying one odd sample between pieces:
 * either an input not yet rendered or an output not yet delivered, which is the one sample of
 * delay. process calls it directly, or inside the runner when the host runs at another rate.
 */
#include "dsp/HallReverb.h"

#include "dsp/DecayTable.h"

#include <algorithm>
#include <cmath>

namespace orveldsp
{

namespace
{
    constexpr double coreRate = 48000.0;
    constexpr double twoPi = 6.28318;  // the constant the filter designs were made with
} // namespace

void HallReverb::prepare (double hostRate)
{
    core.prepare (coreRate);
    core.setPreDelay (0.0);

    // One render sizes the core's scratch for a whole piece, so processing never allocates.
    std::array<float, 64> silence {}, discard {};
    core.render (silence.data(), silence.data(), discard.data(), discard.data(), 64);
    // The core is prepared again after that render, with the same rate and pre-delay as before it.
    core.prepare (coreRate);
    core.setPreDelay (0.0);

    // Every cached value returns to -1, which lies outside the clamped range 0..1, so the next
    // setShape and setDecay apply every control.
    cached = {};
    inPending = false;
    // Starting with one zero output pending and no input pending gives the one sample of delay:
    // the first sample out is that zero.
    outPending = true;
    pendingInL = pendingInR = pendingOutL = pendingOutR = 0.0f;
    atRate.prepare (hostRate, coreRate, 1);
}

void HallReverb::setShape (float size, float tone, float highCut, float lowCut) noexcept
{
    size = std::clamp (size, 0.0f, 1.0f);
    tone = std::clamp (tone, 0.0f, 1.0f);
    highCut = std::clamp (highCut, 0.0f, 1.0f);
    lowCut = std::clamp (lowCut, 0.0f, 1.0f);

    if (size != cached.size)
    {
        cached.size = size;
        core.setSize (size);
    }

    if (tone != cached.tone)
    {
        cached.tone = tone;
        // u is the tone gain, from -24 dB (about 0.063) at tone 0 to 0 dB (1.0) at tone 1; k is
        // 48000 over 2π times the core's tone corner.
        const auto u = std::pow (10.0, (24.0 * static_cast<double> (tone) - 24.0) / 20.0);
        const auto v = 1.0 / (static_cast<double> (core.toneCorner) * twoPi);
        const auto k = 48000.0 * v;
        const auto w = u * k;
        const auto c = k + 1.0;
        core.toneGain = static_cast<float> (u);
        core.toneB0 = static_cast<float> ((w + 1.0) / c);
        core.toneB1 = static_cast<float> ((1.0 - w) / c);
        core.toneA = static_cast<float> ((k - 1.0) / c);
    }

    if (highCut != cached.highCut)
    {
        cached.highCut = highCut;
        const auto h = static_cast<double> (highCut);
        // The curve maps highCut 0 to 100 Hz and highCut 1 to 20000 Hz; k uses 96000, twice the
        // core rate.
        const auto x = h > 0.0 ? std::pow (h, 1.0 / 0.5701314210891724) : 0.0;
        const auto f = 19900.0 * x + 100.0;
        const auto k = 96000.0 / (twoPi * f);
        core.highCutA1 = static_cast<float> ((1.0 - k) / (1.0 + k));
        core.highCutB0 = static_cast<float> ((1.0 + 0.01 * k) / (1.0 + k));
        core.highCutB1 = static_cast<float> ((1.0 - 0.01 * k) / (1.0 + k));
        core.applyOutputFilters();
    }

    if (lowCut != cached.lowCut)
    {
        cached.lowCut = lowCut;
        // lowCut 0 gives 10 Hz and lowCut 1 gives 1500 Hz; the floor of 5 keeps f above zero.
        const auto f = std::max (5.0, 1490.0 * static_cast<double> (lowCut) + 10.0);
        const auto k = 96000.0 / (twoPi * f);
        core.lowCutA1 = static_cast<float> ((1.0 - k) / (1.0 + k));
        core.applyOutputFilters();
    }
}

void HallReverb::setDecay (float decay) noexcept
{
    decay = std::clamp (decay, 0.0f, 1.0f);

    if (decay != cached.decay)
    {
        cached.decay = decay;
        core.decay = decay;
        core.updateLoopGains();
    }

    // cached.diffusion starts at -1, so the first call sets both of the core's diffusions to 1 and
    // later calls skip this.
    if (cached.diffusion != 1.0f)
    {
        core.diffusion1 = core.diffusion2 = 1.0f;
        cached.diffusion = 1.0f;
    }
}

float HallReverb::decayForSeconds (float seconds) noexcept
{
    const auto& row = wrtx::decaytable::rt60AtFullSize;

    // Inputs at or below the first table entry give 0, and inputs above the last give 0.7; in
    // between, the loop finds the pair of entries around seconds and stops at the last pair, so
    // row[i + 1] stays in range.
    if (seconds <= row.front())
        return 0.0f;
    if (seconds > row.back())
        return 0.7f;

    size_t i = 0;
    while (i + 2 < row.size() && seconds > row[i + 1])
        ++i;

    // The result interpolates linearly between columns: halfway between row[2] and row[3] gives
    // columnStep times 2.5. The floor on span keeps equal neighbours from dividing by zero.
    const auto span = std::max (row[i + 1] - row[i], 1e-9f);
    return wrtx::decaytable::columnStep * (static_cast<float> (i) + (seconds - row[i]) / span);
}

void HallReverb::processAt48k (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    for (int done = 0; done < n;)
    {
        // Pieces are at most 63 samples, so the input stage holds 64 with a pending input and the
        // output stage holds 65 with a pending output.
        const auto k = std::min (largestPiece, n - done);
        const size_t first = inPending ? 1 : 0;

        if (inPending)
        {
            stageInL[0] = pendingInL;
            stageInR[0] = pendingInR;
        }
        std::copy (inL + done, inL + done + k, stageInL.begin() + static_cast<std::ptrdiff_t> (first));
        std::copy (inR + done, inR + done + k, stageInR.begin() + static_cast<std::ptrdiff_t> (first));

        const auto staged = k + static_cast<int> (first);
        // Only the even part is rendered; an odd last sample waits for the next piece. Between
        // pieces exactly one of inPending and outPending holds, so ready is k or k + 1. Example:
        // with outPending set and k = 5, staged is 5 and even is 4; those 4 are rendered after the
        // pending zero, five samples go out, and input sample 5 is held.
        const auto even = staged & ~1;
        inPending = (staged & 1) != 0;
        if (inPending)
        {
            pendingInL = stageInL[static_cast<size_t> (staged - 1)];
            pendingInR = stageInR[static_cast<size_t> (staged - 1)];
        }

        const size_t outFirst = outPending ? 1 : 0;
        if (outPending)
        {
            stageOutL[0] = pendingOutL;
            stageOutR[0] = pendingOutR;
        }

        if (staged > 1)
            core.render (stageInL.data(), stageInR.data(), stageOutL.data() + outFirst, stageOutR.data() + outFirst, even);

        const auto ready = static_cast<int> (outFirst) + (staged > 1 ? even : 0);
        std::copy (stageOutL.begin(), stageOutL.begin() + k, outL + done);
        std::copy (stageOutR.begin(), stageOutR.begin() + k, outR + done);

        // A ready sample beyond k becomes the next piece's first output.
        outPending = ready > k;
        if (outPending)
        {
            pendingOutL = stageOutL[static_cast<size_t> (k)];
            pendingOutR = stageOutR[static_cast<size_t> (k)];
        }

        done += k;
    }
}

void HallReverb::process (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    // Without an active runner the host is at 48 kHz, so the block goes straight through.
    if (! atRate.active)
    {
        processAt48k (inL, inR, outL, outR, n);
        return;
    }

    // The runner passes buffers that serve as both input and output; each piece's input is copied
    // into the stage before its output is written back.
    atRate.process (inL, inR, outL, outR, n,
                    [this] (float* left, float* right, int count) { processAt48k (left, right, left, right, count); });
}

} // namespace orveldsp
