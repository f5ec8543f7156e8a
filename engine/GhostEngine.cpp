#include "engine/GhostEngine.h"

#include "dsp/airwindows/Registry.h"
#include "engine/Voicing.h"

#include <algorithm>
#include <cmath>


namespace
{
    constexpr int smallestChunk = 32;
    constexpr int largestChunk = 512;
    constexpr int subBlock = 32;
    constexpr double twoPi = 6.283185307179586;
    constexpr double halfPi = 1.5707963267948966;

    // The wet path's fixed gain, -0.9 dB, applied together with the level match.
    constexpr float wetTrim = 0.90157115f;
    constexpr float wetCeiling = 0.8912509f;        // -1 dBFS: the wet side never goes above it
    // The ring modulator's output level in Restless's blend (-4.7 dB); the blend itself keeps its
    // power near constant.
    constexpr float ringLevel = 0.5807644f;

    // The level match never moves the wet more than 9 dB either way.
    constexpr double levelMatchLowest = 0.35481343, levelMatchHighest = 2.8183827;

    // The gate's settings: a threshold of -55 dB (the control reads dB + 100), a 100 ms release,
    // the band filter at its lowest (1 Hz: the whole voice), fully gated.
    constexpr double gateThreshold = 45.0, gateReleaseMs = 100.0, gateFilter = 0.0, gateMix = 100.0;
    constexpr int gateMode = 1;

    // Live shifter settings: its window is 0.04 s of the rate (parameter 2), its pitch parameter 1.
    constexpr int glitchNote = 0, glitchTrim = 1, glitchTighten = 2, glitchFeedback = 3, glitchDryWet = 4;

    bool audible (const wrtx::LinearSmoother& s) noexcept { return s.isSmoothing() || s.getCurrentValue() != 0.0f; }

} // namespace

GhostEngine::GhostEngine()
{
    livePitch = orvelworks::airwindows::create ("GlitchShifter", { "Wraithtone", "live.pitch" });
    ring = orvelworks::airwindows::create ("RingModulator", { "Wraithtone", "restless.ring" });
}

GhostEngine::~GhostEngine() = default;

int GhostEngine::latencyFor (double rate, int cap) noexcept
{
    const auto twoSeconds = static_cast<int> (std::round (2.0 * rate));
    return (cap > 0 && cap < twoSeconds) ? cap : twoSeconds;
}

//==============================================================================
void GhostEngine::prepare (double rate, int block, int numChannels, const GhostSettings& settings)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    channels = std::clamp (numChannels, 1, 2);
    maxBlock = block <= 0 ? largestChunk : std::clamp (block, smallestChunk, largestChunk);

    const juce::dsp::ProcessSpec mono { sampleRate, static_cast<juce::uint32> (maxBlock), 1 };
    const juce::dsp::ProcessSpec stereo { sampleRate, static_cast<juce::uint32> (maxBlock), 2 };

    // First: it hands the voice the build's measurement of its delay at the common rates.
    shiftDelays = wrtx::ShiftDelays::measuredFor (sampleRate);

    voice.prepare (sampleRate, 1, false);
    voiceLatency = voice.measuredDelay;

    breath.prepare (sampleRate, maxBlock);

    totalLatency = latencyFor (sampleRate, latencyCap);
    swellLookahead = std::max (1, totalLatency - (breath.latency() + voiceLatency));

    loudnessBlock = std::max (1, static_cast<int> (std::lround (sampleRate)) * 10 / 1000);
    whisper.prepare (sampleRate, maxBlock, loudnessBlock);
    for (auto* block10ms : { &dryBlock, &wetBlock })
        block10ms->assign (static_cast<size_t> (loudnessBlock), 0.0f);
    wetPowerMinRate = loudnessBlock / (1.5 * sampleRate);
    autoGainCoef = static_cast<float> (1.0 - std::exp (-1.0 / (0.05 * sampleRate)));

    swellDelay.setMaximumDelayInSamples (swellLookahead + 4096);
    swellDelay.prepare (mono);
    dryDelay.setMaximumDelayInSamples (totalLatency + 8);
    dryDelay.prepare (stereo);
    dryDelay.setDelay (static_cast<float> (totalLatency));
    hallPredelay.setMaximumDelayInSamples (static_cast<int> (std::ceil (0.03 * sampleRate)) + 8);
    hallPredelay.prepare (stereo);
    hallPredelay.setDelay (static_cast<float> (static_cast<int> (0.03 * sampleRate)));  // whole samples

    if (livePitch != nullptr)
    {
        livePitch->setSampleRate (sampleRate);
        const auto j = (65536.0 - 0.04 * sampleRate) / 65530.0;
        livePitch->setParameter (glitchNote, 0.5f);
        livePitch->setParameter (glitchTrim, 0.5f);
        livePitch->setParameter (glitchTighten, static_cast<float> (std::clamp (1.0 - std::sqrt (1.0 - std::clamp (j, 0.0, 1.0)), 0.0, 1.0)));
        livePitch->setParameter (glitchFeedback, 0.0f);
        livePitch->setParameter (glitchDryWet, 1.0f);
        livePitch->reset();
    }
    glitchWarmNeeded = static_cast<int> (std::nearbyint (0.06 * sampleRate));

    if (ring != nullptr)
    {
        ring->setSampleRate (sampleRate);
        ring->setParameter (0, 0.4184049f);
        ring->setParameter (1, 0.4184049f);
        ring->setParameter (2, 0.45f);
        ring->setParameter (3, 1.0f);
    }

    const auto first = wrtx::BlockTargets::from (settings);
    shiftDelayNow = shiftDelayFor (static_cast<double> (first.semitones));
    shiftDelayRounded = 16 * static_cast<int> (std::nearbyint (shiftDelayNow / 16.0f));
    swell.prepare (sampleRate, maxBlock, { std::max (1, swellLookahead - shiftDelayRounded), first.swellAmount });

    hall.prepare (sampleRate);
    hall.setVoiceShape();
    lastHallDecay = -1.0f;

    outputHighPass.prepare (stereo);
    outputHighPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    outputHighPass.setCutoffFrequency (10.0f);

    limiter.prepare (stereo);
    limiter.setThreshold (-1.5f);
    limiter.setRatio (1000.0f);
    limiter.setAttack (1.0f);
    limiter.setRelease (60.0f);

    const auto size = static_cast<size_t> (maxBlock);
    for (auto& buffer : gateIn)
        buffer.assign (size, 0.0);
    for (auto& buffer : gateOut)
        buffer.assign (size, 0.0);
    for (auto* scratch : { &dryL, &dryR, &voiceIn, &muteGain, &voiceBreath, &voicePath,
                           &swellL, &swellR, &hallL, &hallR, &scratchL, &scratchR })
        scratch->assign (size, 0.0f);

    const auto ramp20 = static_cast<int> (std::floor (0.02 * sampleRate));
    const auto ramp10 = static_cast<int> (std::floor (0.01 * sampleRate));
    const auto ramp50 = static_cast<int> (std::floor (0.05 * sampleRate));
    for (auto* s20 : { &smooth.inputGain, &smooth.outputGain, &smooth.engage, &smooth.voiceActive, &smooth.hauntTrim,
                       &smooth.swellGain, &smooth.breathGain, &smooth.ringMix, &smooth.hallMix, &smooth.hallTrim,
                       &smooth.mixAmount })
        s20->reset (ramp20);
    smooth.liveFade.reset (ramp10);
    smooth.unmuteGain.reset (ramp10);
    smooth.semitones.reset (ramp50);
    smooth.wobble.reset (ramp50);

    live = settings.live;
    prepared = true;
    reset();
}

void GhostEngine::reset()
{
    if (! prepared)
        return;

    gate.resetFor (sampleRate);
    gate.configure (gateThreshold, gateReleaseMs, gateFilter, gateMix, gateMode);

    whisper.reset();
    breath.reset();
    voice.reset();
    if (livePitch != nullptr)
        livePitch->reset();
    if (ring != nullptr)
    {
        ring->reset();
        float* scratch[] { scratchL.data(), scratchR.data() };
        ring->process (scratch, scratch, 0);
        ring->process (scratch, scratch, 0);
    }

    wobblePhase = 0.0;

    const auto rate = static_cast<unsigned long> (std::lround (sampleRate));
    for (auto* meter : { &dryLoud, &wetLoud })
        meter->recreate (rate);
    wetPos = 0;
    wetPower = { 0.0, 0.0 };
    wetPowerCount = 0.0;
    autoGainTarget = 1.0f;
    autoGainValid = false;
    autoGain = levelMatchStart;

    swell.reset();
    swellDelay.reset();
    shiftStarted = false;

    hall.prepare (sampleRate);
    hall.setVoiceShape();
    lastHallDecay = -1.0f;

    hallPredelay.reset();
    outputHighPass.reset();
    limiter.reset();
    dryDelay.reset();

    for (auto& meter : inputPeak)
        meter.exchange (0.0f);
    for (auto& meter : outputPeak)
        meter.exchange (0.0f);
    swellPeak.exchange (0.0f);

    started = false;
}

//==============================================================================
float GhostEngine::shiftDelayFor (double semitones) const noexcept
{
    return shiftDelays.at (semitones);
}

//==============================================================================
void GhostEngine::applyLive (bool on) noexcept
{
    live = on;
    if (! on)
        glitchArmed = false;

    smooth.unmuteGain.setCurrentAndTargetValue (0.0f);
    liveMute = std::max (1, breath.latency());

    breath.forgetAlignment();
    swellDelay.reset();
    dryDelay.reset();
    hallPredelay.reset();
    swell.reset();
}

//==============================================================================
void GhostEngine::applyTargets (const wrtx::BlockTargets& t, bool snap) noexcept
{
    const auto set = [snap] (wrtx::LinearSmoother& smoother, float value)
    {
        if (snap)
            smoother.setCurrentAndTargetValue (value);
        else
            smoother.setTargetValue (value);
    };
    set (smooth.inputGain, t.inputGain);
    set (smooth.outputGain, t.outputGain);
    set (smooth.engage, t.engage);
    set (smooth.swellGain, t.swellGain);
    set (smooth.ringMix, t.ringMix);
    set (smooth.hallMix, t.hallMix);
    set (smooth.hallTrim, t.hallTrim);
    set (smooth.mixAmount, t.mix);
    set (smooth.hauntTrim, t.hauntTrim);
    set (smooth.semitones, t.semitones);
    set (smooth.wobble, t.wobble);
}

void GhostEngine::snapTargets (const wrtx::BlockTargets& t, bool liveRequested) noexcept
{
    applyTargets (t, true);
    smooth.liveFade.setCurrentAndTargetValue (1.0f);
    smooth.unmuteGain.setCurrentAndTargetValue (1.0f);
    smooth.voiceActive.setCurrentAndTargetValue (t.voiceMoves ? 1.0f : 0.0f);
    breath.snap (t.breathGain);

    live = liveRequested;
    liveSwitchPending = false;
    glitchArmed = liveRequested;
    glitchWarm = glitchArmed ? glitchWarmNeeded : 0;
    liveMute = 0;
    swellRunning = hallRunning = true;
    swellIdle = hallIdle = 0;
    started = true;
}

void GhostEngine::updateLiveBookkeeping (bool liveRequested) noexcept
{
    if (liveRequested && ! live && ! glitchArmed)
    {
        glitchArmed = true;
        glitchWarm = 0;
    }

    if (liveRequested == live)
    {
        if (smooth.liveFade.getTargetValue() < 0.5f && ! liveSwitchPending)
            smooth.liveFade.setTargetValue (1.0f);
    }
    else if (smooth.liveFade.getTargetValue() > 0.5f)
    {
        smooth.liveFade.setTargetValue (0.0f);  // a 10 ms fade-out of the whole output
    }
}

void GhostEngine::setBlockTargets (const GhostSettings& settings) noexcept
{
    targets = wrtx::BlockTargets::from (settings);
    if (! started)
        snapTargets (targets, settings.live);
    applyTargets (targets, false);

    breath.setTarget (targets.breathGain);

    formantRatio = targets.formantRatio;

    updateLiveBookkeeping (settings.live);

    const auto target = shiftDelayFor (static_cast<double> (targets.semitones));
    if (! shiftStarted)
        shiftDelayNow = target;
    shiftDelayTarget = target;
    shiftStarted = true;
    shiftDelayRounded = 16 * static_cast<int> (std::nearbyint (target / 16.0f));
    swell.request ({ std::max (1, swellLookahead - shiftDelayRounded), targets.swellAmount });

    const auto decay = orveldsp::HallReverb::decayForSeconds (static_cast<float> (targets.hallSeconds));
    if (std::abs (decay - lastHallDecay) > 0.0001f)
    {
        hall.setDecay (decay);
        lastHallDecay = decay;
    }

    whisper.setAmount (targets.eqAmount);
}

//==============================================================================
void GhostEngine::process (juce::AudioBuffer<float>& buffer, const GhostSettings& settings) noexcept
{
    const auto n = std::min (buffer.getNumChannels(), channels);
    const auto numSamples = buffer.getNumSamples();

    if (n < 1 || numSamples <= 0)
        return;

    if (! prepared)
    {
        if (! buffer.hasBeenCleared())
            buffer.clear();
        return;
    }

    setBlockTargets (settings);

    std::array<float, 2> inPeaks {};
    for (int ch = 0; ch < n; ++ch)
        inPeaks[static_cast<size_t> (ch)] = blockPeak (buffer, ch);

    auto* left = buffer.getWritePointer (0);
    auto* right = n > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int offset = 0; offset < numSamples;)
    {
        const auto len = std::min (maxBlock, numSamples - offset);

        runChunk (left + offset, right != nullptr ? right + offset : nullptr, len, settings);
        offset += len;
    }

    std::array<float, 2> outPeaks {};
    for (int ch = 0; ch < n; ++ch)
        outPeaks[static_cast<size_t> (ch)] = blockPeak (buffer, ch);

    if (n == 1)
    {
        inPeaks[1] = inPeaks[0];
        outPeaks[1] = outPeaks[0];
    }

    for (size_t ch = 0; ch < 2; ++ch)
    {
        raiseMeter (inputPeak[ch], inPeaks[ch]);
        raiseMeter (outputPeak[ch], outPeaks[ch]);
    }
}

void GhostEngine::runChunk (float* left, float* right, int n, const GhostSettings& settings) noexcept
{
    if (liveSwitchPending)
    {
        liveSwitchPending = false;
        if (settings.live != live)
            applyLive (settings.live);
        smooth.liveFade.setTargetValue (1.0f);
    }

    inputStage (left, right, n);
    gateStage (n);
    whisper.process (voiceIn.data(), n);
    breath.process (voiceIn.data(), muteGain.data(), voiceBreath.data(), voicePath.data(), n);
    pitchStage (n);
    ringStage (n);
    swellStage (n);
    hallStage (n);
    outputStage (left, right, n, settings);
}

void GhostEngine::inputStage (const float* left, const float* right, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto xL = std::isfinite (left[i]) ? left[i] : 0.0f;
        const auto xR = right == nullptr ? xL : (std::isfinite (right[i]) ? right[i] : 0.0f);

        float g = 0.0f;
        if (liveMute > 0)
        {
            if (--liveMute == 0)
                smooth.unmuteGain.setTargetValue (1.0f);
        }
        else
        {
            g = smooth.unmuteGain.getNextValue();
        }

        const auto k = static_cast<size_t> (i);
        dryL[k] = xL * g;
        dryR[k] = xR * g;
        voiceIn[k] = (xL + xR) * 0.5f * smooth.inputGain.getNextValue();
        muteGain[k] = g;
    }
}

void GhostEngine::gateStage (int n) noexcept
{
    for (int start = 0; start < n; start += subBlock)
    {
        const auto count = std::min (subBlock, n - start);

        for (int i = 0; i < count; ++i)
            gateIn[0][static_cast<size_t> (i)] = gateIn[1][static_cast<size_t> (i)] = static_cast<double> (voiceIn[static_cast<size_t> (start + i)]);

        gate.process (gateIn[0].data(), gateIn[1].data(), gateOut[0].data(), gateOut[1].data(), count);

        for (int i = 0; i < count; ++i)
            voiceIn[static_cast<size_t> (start + i)] = static_cast<float> (gateOut[0][static_cast<size_t> (i)]);
    }
}

void GhostEngine::feedLiveShifter (int o, int k, double total, bool useOutput) noexcept
{
    glitchWarm = std::min (glitchWarm + k, glitchWarmNeeded);

    const auto r = std::exp2 (total / 12.0);
    const auto t = r >= 1.0 ? r - 1.0 : 2.0 * (r - 1.0);
    livePitch->setParameter (glitchTrim, static_cast<float> (std::clamp ((t + 1.0) / 2.0, 0.0, 1.0)));

    const auto first = voiceBreath.begin() + o;
    std::copy (first, first + k, scratchL.begin());
    std::copy (first, first + k, scratchR.begin());
    float* io[] { scratchL.data(), scratchR.data() };
    livePitch->process (io, io, k);

    if (! useOutput)
        return;

    for (int j = 0; j < k; ++j)
    {
        const auto vb = voiceBreath[static_cast<size_t> (o + j)];
        voicePath[static_cast<size_t> (o + j)] = vb + (scratchL[static_cast<size_t> (j)] - vb) * smooth.voiceActive.getNextValue();
    }
}

void GhostEngine::pitchStage (int n) noexcept
{
    const auto moves = targets.voiceMoves;

    for (int o = 0; o < n; o += subBlock)
    {
        const auto k = std::min (subBlock, n - o);

        const auto s = static_cast<double> (smooth.semitones.skip (k));
        const auto wd = static_cast<double> (smooth.wobble.skip (k));
        const auto v = std::sin (wobblePhase) * wd;
        wobblePhase += k * twoPi * 0.4 / sampleRate;
        if (wobblePhase > twoPi)
            wobblePhase -= twoPi;

        const auto total = s + v;
        pitchTrace[static_cast<size_t> (o / subBlock)] = total;
        smooth.voiceActive.setTargetValue (moves ? 1.0f : 0.0f);

        if (live)
        {
            if (voice.flushRemaining > 0)
            {
                const float* silent[] { voice.silence.data(), voice.silence.data() };
                float* drained[] { voice.flushOut[0].data(), voice.flushOut[1].data() };
                voice.process (silent, drained, k, false);
                voice.flushRemaining -= k;
            }

            if (glitchArmed && livePitch != nullptr)
                feedLiveShifter (o, k, total, true);
            else
                smooth.voiceActive.skip (k);
            continue;
        }

        const auto ratio = wrtx::RbVoice::ratioForSemitones (total);
        voice.pitchRatio = voice.targetRatio = ratio;
        const auto formant = std::clamp (std::exp2 (v / 12.0) * formantRatio / std::max (0.01, ratio), 0.25, 4.0);
        voice.formantScale = formant;
        voice.shifter->setFormantScale (formant);

        float* io[] { voicePath.data() + o, voicePath.data() + o };
        voice.process (io, io, k, true);

        if (glitchArmed && livePitch != nullptr)
            feedLiveShifter (o, k, total, false);

        smooth.voiceActive.skip (k);
    }
}

void GhostEngine::ringStage (int n) noexcept
{
    if (ring == nullptr || ! audible (smooth.ringMix))
    {
        ringRunning = false;
        return;
    }

    ringRunning = true;
    float* in[] { voicePath.data(), voicePath.data() };
    float* out[] { scratchL.data(), scratchR.data() };
    ring->process (in, out, n);

    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<size_t> (i);
        const auto a = smooth.ringMix.getNextValue();
        const auto x = voicePath[k];
        const auto q = scratchL[k] * ringLevel;
        voicePath[k] = (x + (q - x) * a) / std::sqrt ((1.0f - a) * (1.0f - a) + 0.5f * a * a);
    }
}

void GhostEngine::swellStage (int n) noexcept
{
    const auto count = static_cast<size_t> (n);

    if (live)
    {
        std::fill (swellL.begin(), swellL.begin() + n, 0.0f);
        std::fill (swellR.begin(), swellR.begin() + n, 0.0f);
        smooth.swellGain.skip (n);
        return;
    }

    std::copy (voicePath.begin(), voicePath.begin() + n, swellL.begin());
    std::copy (voicePath.begin(), voicePath.begin() + n, swellR.begin());

    float* channelsOfSwell[] { swellL.data(), swellR.data() };
    juce::dsp::AudioBlock<float> block (channelsOfSwell, 2, count);

    if (audible (smooth.swellGain))
    {
        swellIdle = 0;
        swellRunning = true;
        swell.process (block);
    }
    else
    {
        swellIdle = std::min (swellIdle + n, swellLookahead + 4 * maxBlock);
        swellRunning = swellIdle <= swellLookahead + 2 * maxBlock;
        std::fill (swellL.begin(), swellL.begin() + n, 0.0f);
        std::fill (swellR.begin(), swellR.begin() + n, 0.0f);
        if (swellRunning)
            swell.process (block);  // lets the convolution drain its tail
    }

    auto peak = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const auto g = smooth.swellGain.getNextValue();
        swellL[i] *= g;
        swellR[i] *= g;
        peak = std::max ({ peak, std::abs (swellL[i]), std::abs (swellR[i]) });
    }

    for (size_t i = 0; i < count; ++i)
    {
        if (i % subBlock == 0)
            shiftDelayTarget = shiftDelayFor (pitchTrace[i / subBlock]);
        shiftDelayNow += std::clamp (shiftDelayTarget - shiftDelayNow, -0.01f, 0.01f);

        swellDelay.pushSample (0, voicePath[i]);
        voicePath[i] = swellDelay.popSample (0, std::max (0.0f, static_cast<float> (swellLookahead) - shiftDelayNow));
    }

    raiseMeter (swellPeak, peak);
}

void GhostEngine::hallStage (int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<size_t> (i);
        const auto g = smooth.hallTrim.getNextValue();
        swellL[k] += voicePath[k];
        swellR[k] = voicePath[k] + swellR[k];

        hallPredelay.pushSample (0, swellL[k] * g);
        hallPredelay.pushSample (1, swellR[k] * g);
        hallL[k] = hallPredelay.popSample (0);
        hallR[k] = hallPredelay.popSample (1);
    }

    if (audible (smooth.hallMix))
    {
        hallRunning = true;
        hallIdle = 0;
        hall.process (hallL.data(), hallR.data(), hallL.data(), hallR.data(), n);
        return;
    }

    std::fill (hallL.begin(), hallL.begin() + n, 0.0f);
    std::fill (hallR.begin(), hallR.begin() + n, 0.0f);

    if (hallRunning)
    {
        // The tail drains silently; the hall stops once it has stayed quiet for a chunk.
        hall.process (hallL.data(), hallR.data(), hallL.data(), hallR.data(), n);
        auto loudest = 0.0f;
        for (int i = 0; i < n; ++i)
            loudest = std::max ({ loudest, std::abs (hallL[static_cast<size_t> (i)]), std::abs (hallR[static_cast<size_t> (i)]) });
        hallIdle = loudest < 1e-6f ? std::min (hallIdle + n, 4 * maxBlock) : 0;
        hallRunning = hallIdle < maxBlock;

        std::fill (hallL.begin(), hallL.begin() + n, 0.0f);
        std::fill (hallR.begin(), hallR.begin() + n, 0.0f);
    }
}

void GhostEngine::outputStage (float* left, float* right, int n, const GhostSettings& settings) noexcept
{
    const auto dryDelaySamples = live ? 0.0f : static_cast<float> (totalLatency);
    const auto gi = smooth.inputGain.getCurrentValue();

    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<size_t> (i);

        dryDelay.pushSample (0, dryL[k]);
        dryDelay.pushSample (1, dryR[k]);
        const auto dL = dryDelay.popSample (0, dryDelaySamples);
        const auto dR = dryDelay.popSample (1, dryDelaySamples);

        const auto a = static_cast<double> (smooth.hallMix.getNextValue()) * halfPi;
        const auto keep = static_cast<float> (std::cos (a)), send = static_cast<float> (std::sin (a));
        const auto wetL = swellL[k] * keep + hallL[k] * send;
        const auto wetR = swellR[k] * keep + hallR[k] * send;

        dryBlock[static_cast<size_t> (wetPos)] = 0.5f * (dL + dR) * gi;
        wetBlock[static_cast<size_t> (wetPos)] = 0.5f * (wetL + wetR);
        if (++wetPos == loudnessBlock)
        {
            wetPos = 0;
            dryLoud.add (dryBlock.data(), loudnessBlock);
            wetLoud.add (wetBlock.data(), loudnessBlock);

            // Only phrases update the level match: quiet passages would drag it anywhere.
            const auto p = dryLoud.powerOver (100);
            if (p > 1e-5 && p > 0.01 * wetPower[0])
            {
                const auto dryPower = dryLoud.powerOver (10);
                const auto wetPowerNow = wetLoud.powerOver (10);
                wetPowerCount += 1.0;
                const auto rate = std::max (wetPowerMinRate, 1.0 / wetPowerCount);
                wetPower[0] += rate * (dryPower - wetPower[0]);
                wetPower[1] += rate * (wetPowerNow - wetPower[1]);
            }

            if (wetPower[0] > 1e-12 && wetPower[1] > 1e-12)
            {
                autoGainTarget = static_cast<float> (std::clamp (std::sqrt (wetPower[0] / wetPower[1]), levelMatchLowest, levelMatchHighest));
                autoGainValid = true;
            }
        }

        if (autoGainValid)
            autoGain += (autoGainTarget - autoGain) * autoGainCoef;

        const auto g = smooth.outputGain.getNextValue() * wetTrim * smooth.hauntTrim.getNextValue() * autoGain;
        const auto oL = limiter.processSample (0, outputHighPass.processSample (0, wetL * g));
        const auto oR = limiter.processSample (1, outputHighPass.processSample (1, wetR * g));

        const auto m = static_cast<double> (smooth.mixAmount.getNextValue()) * halfPi;
        const auto e = smooth.engage.getNextValue();
        const auto f = smooth.liveFade.getNextValue();

        const auto cL = std::clamp (oL, -wetCeiling, wetCeiling);
        const auto cR = std::clamp (oR, -wetCeiling, wetCeiling);
        const auto wetWeight = static_cast<float> (std::sin (m)), dryWeight = static_cast<float> (std::cos (m));
        const auto xL = cL * wetWeight + dL * gi * dryWeight;
        const auto xR = cR * wetWeight + dR * gi * dryWeight;

        auto outL = e >= 1.0f ? xL : (e <= 0.0f ? dL : dL + (xL - dL) * e);
        auto outR = e >= 1.0f ? xR : (e <= 0.0f ? dR : dR + (xR - dR) * e);
        outL *= f;
        outR *= f;
        if (std::abs (outL) < 1e-30f)
            outL = 0.0f;
        if (std::abs (outR) < 1e-30f)
            outR = 0.0f;

        if (right != nullptr)
        {
            left[i] = outL;
            right[i] = outR;
        }
        else
        {
            left[i] = 0.5f * (outL + outR);
        }

        if (f <= 0.0f && smooth.liveFade.getTargetValue() <= 0.0f && settings.live != live)
        {
            if (! settings.live || glitchWarm >= glitchWarmNeeded)
                liveSwitchPending = true;
        }
    }

    outputHighPass.snapToZero();
}

//==============================================================================
float GhostEngine::blockPeak (const juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    if (buffer.hasBeenCleared())
        return 0.0f;

    const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (channel), buffer.getNumSamples());
    return std::max (-range.getStart(), range.getEnd());
}

void GhostEngine::raiseMeter (std::atomic<float>& meter, float peak) noexcept
{
    if (peak > meter.load (std::memory_order_relaxed))
        meter.store (peak, std::memory_order_relaxed);
}
