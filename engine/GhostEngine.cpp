#include "engine/GhostEngine.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
    constexpr int smallestChunk = 32;
    constexpr int largestChunk = 512;

    constexpr double latencySeconds = 2.0;
    constexpr long loudnessBlocksPerSecond = 100;  // the loudness meters read 10 ms blocks

    // Ramp times of the smoothed values: most 20 ms, the live switch's fade and the unmute 10 ms,
    // the pitch and the wobble depth 50 ms.
    constexpr double rampSeconds = 0.02, fadeSeconds = 0.01, pitchRampSeconds = 0.05;
} // namespace

GhostEngine::GhostEngine() = default;

GhostEngine::~GhostEngine() = default;

int GhostEngine::latencyFor (double rate, int cap) noexcept
{
    const auto twoSeconds = static_cast<int> (std::round (latencySeconds * rate));
    return (cap > 0 && cap < twoSeconds) ? cap : twoSeconds;
}

//==============================================================================
void GhostEngine::prepare (double rate, int block, int numChannels, const GhostSettings& settings)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    channels = std::clamp (numChannels, 1, 2);
    maxBlock = block <= 0 ? largestChunk : std::clamp (block, smallestChunk, largestChunk);

    // First: it hands the voice the build's measurement of its delay at the common rates.
    auto shiftDelays = wrtx::ShiftDelays::measuredFor (sampleRate);

    // The pitch voice's warm-up is most of the time a prepare takes: it runs beside the other
    // stages' preparation once the voice's delay (which the swell's length needs) is known.
    const auto knownLatency = wrtx::PitchVoice::latencyAfterPrepare (sampleRate);
    std::jthread warming;  // joined on every way out, also when a stage below throws
    // Rendering offline, the output must not depend on what was rendered before: a new voice.
    if (knownLatency.has_value())
        warming = std::jthread ([this] { pitch.prepare (sampleRate, maxBlock, offline); });
    else
        pitch.prepare (sampleRate, maxBlock, offline);
    const auto voiceLatency = knownLatency.has_value() ? *knownLatency : pitch.latency();

    breath.prepare (sampleRate, maxBlock);
    totalLatency = latencyFor (sampleRate, latencyCap);
    const auto swellLookahead = std::max (1, totalLatency - (breath.latency() + voiceLatency));

    const auto loudnessBlock = std::max (1, static_cast<int> (std::lround (sampleRate) / loudnessBlocksPerSecond));
    gate.prepare (sampleRate);
    whisper.prepare (sampleRate, maxBlock, loudnessBlock);
    ring.prepare (sampleRate, maxBlock);

    const auto first = wrtx::BlockTargets::from (settings);
    swell.prepare (sampleRate, maxBlock, swellLookahead, std::move (shiftDelays), first.semitones, first.swellAmount);
    hall.prepare (sampleRate, maxBlock);
    output.prepare (sampleRate, maxBlock, loudnessBlock, totalLatency);

    if (warming.joinable())
        warming.join();
    jassert (pitch.latency() == voiceLatency);

    for (auto* scratch : { &dryL, &dryR, &voiceIn, &muteGain, &voiceBreath, &voicePath, &swellL, &swellR, &hallL, &hallR })
        scratch->assign (static_cast<size_t> (maxBlock), 0.0f);

    const auto ramp = static_cast<int> (std::floor (rampSeconds * sampleRate));
    const auto fade = static_cast<int> (std::floor (fadeSeconds * sampleRate));
    const auto pitchRamp = static_cast<int> (std::floor (pitchRampSeconds * sampleRate));
    for (auto* s : { &smooth.inputGain, &smooth.outputGain, &smooth.engage, &smooth.voiceActive, &smooth.hauntTrim,
                     &smooth.swellGain, &smooth.breathGain, &smooth.ringMix, &smooth.hallMix, &smooth.hallTrim,
                     &smooth.mixAmount })
        s->reset (ramp);
    smooth.liveFade.reset (fade);
    smooth.unmuteGain.reset (fade);
    smooth.semitones.reset (pitchRamp);
    smooth.wobble.reset (pitchRamp);

    live = settings.live;
    prepared = true;
    reset();
}

void GhostEngine::reset()
{
    if (! prepared)
        return;

    gate.reset();
    whisper.reset();
    breath.reset();
    pitch.reset();
    ring.reset();
    swell.reset();
    hall.reset();
    output.reset();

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
    return swell.shiftDelayFor (semitones);
}

//==============================================================================
void GhostEngine::applyLive (bool on) noexcept
{
    live = on;
    if (! on)
        pitch.disarm();

    smooth.unmuteGain.setCurrentAndTargetValue (0.0f);
    liveMute = std::max (1, breath.latency());

    breath.forgetAlignment();
    swell.restart();
    output.restart();
    hall.restart();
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
    pitch.snapArmed (liveRequested);
    liveMute = 0;
    swell.snap();
    hall.snap();
    started = true;
}

void GhostEngine::updateLiveBookkeeping (bool liveRequested) noexcept
{
    if (liveRequested && ! live)
        pitch.arm();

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
    pitch.setFormantRatio (targets.formantRatio);
    updateLiveBookkeeping (settings.live);
    swell.setTarget (targets.semitones, targets.swellAmount);
    hall.setSeconds (targets.hallSeconds);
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
    gate.process (voiceIn.data(), n);
    whisper.process (voiceIn.data(), n);
    breath.process (voiceIn.data(), muteGain.data(), voiceBreath.data(), voicePath.data(), n);
    pitch.process (voiceBreath.data(), voicePath.data(), n, live, targets.voiceMoves);
    ring.process (voicePath.data(), n);
    raiseMeter (swellPeak, swell.process (voicePath.data(), swellL.data(), swellR.data(), pitch.shifts(), pitch.firstPieceStart(),
                                          wrtx::PitchVoice::piece, n, live));
    hall.process (voicePath.data(), swellL.data(), swellR.data(), hallL.data(), hallR.data(), n);
    output.process (left, right, dryL.data(), dryR.data(), swellL.data(), swellR.data(), hallL.data(), hallR.data(), n, live);

    // Once the output has faded out for a live switch (and the live shifter is warm when going
    // live), the next chunk switches.
    if (smooth.liveFade.getCurrentValue() <= 0.0f && smooth.liveFade.getTargetValue() <= 0.0f && settings.live != live
        && (! settings.live || pitch.isWarm()))
        liveSwitchPending = true;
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
