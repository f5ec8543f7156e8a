/*
 * Mixes the wet side (swell and hall) with the dry input sample by sample, and matches the wet's
 * level to the dry's. prepare sizes the smoothers, the dry delay and the 10 ms measuring blocks
 * from the setup. reset rebuilds the loudness meters and returns the level match to its fixed +2
 * dB start. For each sample, process runs the hall crossfade, the gains, the high-pass, the
 * limiter, the ceiling, the MIX and engage blends and the live fade. Every loudnessBlock samples
 * it hands its mono sums to measureBlock, which moves the target that autoGain glides toward.
 */
#include "engine/OutputStage.h"

#include <algorithm>
#include <cmath>

namespace wrtx
{

namespace
{
    // A quarter turn in radians: QuarterTurn maps positions 0..1 onto angles 0..π/2.
    constexpr double halfPi = 1.5707963267948966;

    // The wet path's fixed gain, -0.9 dB, applied together with the level match.
    constexpr float wetTrim = 0.90157115f;
    constexpr float wetCeiling = 0.8912509f;  // -1 dBFS: the wet side never goes above it

    // The level match never moves the wet more than 9 dB either way.
    constexpr double levelMatchLowest = 0.35481343, levelMatchHighest = 2.8183827;
    constexpr double levelMatchSeconds = 0.05;  // how fast the match follows its target

    // A phrase: the dry's power over the last 100 ms above -50 dB and above a hundredth of the
    // average so far. Its power, and the wet's, are then read over the last 10 ms.
    constexpr double phrasePower = 1e-5, phraseShare = 0.01;
    constexpr unsigned long phraseWindowMs = 100, readWindowMs = 10;
    constexpr double averageSeconds = 1.5;  // the averages' memory once enough phrases were heard

    constexpr float highPassHz = 10.0f;
    // At a ratio of 1000 above -1.5 dB the compressor acts as a limiter; the clamp in process
    // still catches anything above -1 dBFS.
    constexpr float limiterThresholdDb = -1.5f, limiterRatio = 1000.0f, limiterAttackMs = 1.0f, limiterReleaseMs = 60.0f;
    // Output magnitudes below this are written as exact zeros, which keeps denormal values out of
    // the host's buffers.
    constexpr float denormalFloor = 1e-30f;
} // namespace

void OutputStage::prepare (const StageSetup& setup)
{
    sampleRate = setup.sampleRate;
    totalLatency = setup.totalLatency;
    loudnessBlock = setup.loudnessBlock;

    for (auto* s : { &outputGain, &engage, &hauntTrim, &mixAmount })
        s->reset (setup.samplesIn (StageSetup::rampSeconds));
    liveFade.reset (setup.samplesIn (StageSetup::fadeSeconds));

    const juce::dsp::ProcessSpec stereo { sampleRate, static_cast<juce::uint32> (setup.maxBlock), 2 };
    // The delay never holds more than totalLatency samples: process asks for exactly that delay
    // outside LIVE and for none in LIVE.
    dryDelay.prepare (2, totalLatency);

    for (auto* blockOf10ms : { &dryBlock, &wetBlock })
        blockOf10ms->assign (static_cast<size_t> (loudnessBlock), 0.0f);
    // The per-block averaging rate for a 1.5 s memory. At 48 kHz with 480-sample blocks it is 480
    // / 72000 ≈ 0.0067, about 150 blocks.
    slowestRate = loudnessBlock / (averageSeconds * sampleRate);
    // A per-sample one-pole coefficient for a 50 ms time constant; at 48 kHz it is 1 - e^(-1/2400)
    // ≈ 0.000417.
    autoGainCoef = static_cast<float> (1.0 - std::exp (-1.0 / (levelMatchSeconds * sampleRate)));

    highPass.prepare (stereo);
    highPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    highPass.setCutoffFrequency (highPassHz);

    limiter.prepare (stereo);
    limiter.setThreshold (limiterThresholdDb);
    limiter.setRatio (limiterRatio);
    limiter.setAttack (limiterAttackMs);
    limiter.setRelease (limiterReleaseMs);
}

void OutputStage::reset()
{
    // The meters take a whole-hertz rate, so 44100.0 becomes 44100. Recreating them may allocate.
    const auto rate = static_cast<unsigned long> (std::lround (sampleRate));
    for (auto* meter : { &dryLoud, &wetLoud })
        meter->recreate (rate);
    position = 0;
    sinceSnap = 0;
    power = { 0.0, 0.0 };
    phrasesMeasured = 0.0;
    autoGainTarget = 1.0f;
    autoGainValid = false;
    // autoGainValid stays false until measureBlock first finds both averages above 1e-12; until
    // then the wet gets this fixed +2 dB.
    autoGain = levelMatchStart;

    highPass.reset();
    limiter.reset();
    dryDelay.reset();
}

void OutputStage::setTargets (const BlockTargets& t, bool snap) noexcept
{
    // With snap, the smoothers jump straight to their targets and the live fade is forced fully
    // in, so the first block does not ramp from stale values.
    if (snap)
    {
        outputGain.setCurrentAndTargetValue (t.outputGain);
        engage.setCurrentAndTargetValue (t.engage);
        hauntTrim.setCurrentAndTargetValue (t.hauntTrim);
        mixAmount.setCurrentAndTargetValue (t.mix);
        liveFade.setCurrentAndTargetValue (1.0f);
    }
    else
    {
        outputGain.setTargetValue (t.outputGain);
        engage.setTargetValue (t.engage);
        hauntTrim.setTargetValue (t.hauntTrim);
        mixAmount.setTargetValue (t.mix);
    }
}

void OutputStage::QuarterTurn::moveTo (float x) noexcept
{
    // The knobs rest far more often than they move: the same position gives the same weights.
    if (x == position)
        return;
    // position starts at -1, outside 0..1, so the first call always computes the weights. For
    // example, x = 0.5 gives cos = sin ≈ 0.707, whose squares sum to 1.
    position = x;
    const auto angle = static_cast<double> (x) * halfPi;
    cosine = static_cast<float> (std::cos (angle));
    sine = static_cast<float> (std::sin (angle));
}

void OutputStage::measureBlock() noexcept
{
    dryLoud.add (dryBlock.data(), loudnessBlock);
    wetLoud.add (wetBlock.data(), loudnessBlock);

    // Only phrases update the level match: quiet passages would drag it anywhere.
    const auto p = dryLoud.powerOver (phraseWindowMs);
    // The first test skips near-silence. The second skips passages 20 dB below the dry average so
    // far. While that average is still 0, only the -50 dB test counts.
    if (p > phrasePower && p > phraseShare * power[0])
    {
        const auto dryPower = dryLoud.powerOver (readWindowMs);
        const auto wetPower = wetLoud.powerOver (readWindowMs);
        phrasesMeasured += 1.0;
        // This is a running mean at first: the first phrase sets the averages outright (rate 1),
        // and the second moves them halfway. The averages turn exponential once 1/n falls below
        // slowestRate, after about 150 phrases at 48 kHz with 480-sample blocks.
        const auto rate = std::max (slowestRate, 1.0 / phrasesMeasured);
        power[0] += rate * (dryPower - power[0]);
        power[1] += rate * (wetPower - power[1]);
    }

    if (power[0] > 1e-12 && power[1] > 1e-12)
    {
        // Turns the power ratio into an amplitude ratio. A dry of 0.01 over a wet of 0.0025 gives
        // sqrt 4 = 2, which is +6 dB; ratios beyond 9 dB are clamped.
        autoGainTarget = static_cast<float> (std::clamp (std::sqrt (power[0] / power[1]), levelMatchLowest, levelMatchHighest));
        autoGainValid = true;
    }
}

void OutputStage::process (Chunk& chunk) noexcept
{
    auto* left = chunk.left;
    auto* right = chunk.right;
    const auto* dryL = chunk.dryL;
    const auto* dryR = chunk.dryR;
    const auto* swellL = chunk.swellL;
    const auto* swellR = chunk.swellR;
    const auto* hallL = chunk.hallL;
    const auto* hallR = chunk.hallR;
    const auto n = chunk.n;
    // Outside LIVE the dry waits the chain's whole latency so that it lines up with the wet; in
    // LIVE it passes undelayed.
    const auto dryDelaySamples = chunk.live ? 0 : totalLatency;
    const auto gi = chunk.inputGain;

    for (int i = 0; i < n; ++i)
    {
        const auto dL = dryDelay.process (0, dryL[i], dryDelaySamples);
        const auto dR = dryDelay.process (1, dryR[i], dryDelaySamples);

        hallWeights.moveTo (chunk.hallMix[i]);
        const auto wetL = swellL[i] * hallWeights.cosine + hallL[i] * hallWeights.sine;
        const auto wetR = swellR[i] * hallWeights.cosine + hallR[i] * hallWeights.sine;

        // The dry is metered with its input gain and the wet before any gain, so the match
        // compares the dry with the wet at unity.
        dryBlock[static_cast<size_t> (position)] = 0.5f * (dL + dR) * gi;
        wetBlock[static_cast<size_t> (position)] = 0.5f * (wetL + wetR);
        if (++position == loudnessBlock)
        {
            position = 0;
            measureBlock();
        }

        // The gain glides toward the target per sample rather than jumping at each 10 ms block.
        if (autoGainValid)
            autoGain += (autoGainTarget - autoGain) * autoGainCoef;

        const auto g = outputGain.getNextValue() * wetTrim * hauntTrim.getNextValue() * autoGain;
        const auto oL = limiter.processSample (0, highPass.processSample (0, wetL * g));
        const auto oR = limiter.processSample (1, highPass.processSample (1, wetR * g));

        mixWeights.moveTo (mixAmount.getNextValue());
        const auto e = engage.getNextValue();
        const auto f = liveFade.getNextValue();

        // Holds the wet at -1 dBFS, whatever the limiter lets through.
        const auto cL = std::clamp (oL, -wetCeiling, wetCeiling);
        const auto cR = std::clamp (oR, -wetCeiling, wetCeiling);
        const auto wetWeight = mixWeights.sine, dryWeight = mixWeights.cosine;
        const auto xL = cL * wetWeight + dL * gi * dryWeight;
        const auto xR = cR * wetWeight + dR * gi * dryWeight;

        // Engage blends from the delayed dry without input gain (the bypassed sound) to the mix.
        // At 0 and at 1 the result is taken directly, with no multiply.
        auto outL = e >= 1.0f ? xL : (e <= 0.0f ? dL : dL + (xL - dL) * e);
        auto outR = e >= 1.0f ? xR : (e <= 0.0f ? dR : dR + (xR - dR) * e);
        outL *= f;
        outR *= f;
        if (std::abs (outL) < denormalFloor)
            outL = 0.0f;
        if (std::abs (outR) < denormalFloor)
            outR = 0.0f;

        // Every 512 samples counted across chunks, so that the host's block size changes nothing.
        if (++sinceSnap == snapInterval)
        {
            sinceSnap = 0;
            highPass.snapToZero();
        }

        // With no right channel, the mean of the two outputs goes to left.
        if (right != nullptr)
        {
            left[i] = outL;
            right[i] = outR;
        }
        else
        {
            left[i] = 0.5f * (outL + outR);
        }
    }
}

} // namespace wrtx
