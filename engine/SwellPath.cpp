#include "engine/SwellPath.h"

#include <algorithm>
#include <cmath>

namespace wrtx
{

namespace
{
    constexpr float delaySlewPerSample = 0.01f;
    constexpr float renderGrid = 16.0f;  // the response's length moves in steps of this many samples
    constexpr int delaySpare = 4096;     // room beyond the look-ahead for the slewing delay
    constexpr float quietVoice = 1e-6f;  // a voice under this is silence (as the hall's tail is)
    constexpr double settleSeconds = 0.25;  // a new response is built and crossfaded well within this

    float loudest (const float* signal, int n) noexcept
    {
        auto peak = 0.0f;
        for (int i = 0; i < n; ++i)
            peak = std::max (peak, std::abs (signal[i]));
        return peak;
    }

    int roundedToGrid (float delay) noexcept
    {
        return static_cast<int> (renderGrid) * static_cast<int> (std::nearbyint (delay / renderGrid));
    }
} // namespace

void SwellPath::prepare (const StageSetup& setup)
{
    const auto sampleRate = setup.sampleRate;
    maxBlock = setup.maxBlock;
    swellLookahead = std::max (1, setup.totalLatency - setup.voiceLatency);
    settleLength = static_cast<int> (std::lround (settleSeconds * sampleRate));
    delays = ShiftDelays::measuredFor (sampleRate);
    gain.reset (setup.samplesIn (StageSetup::rampSeconds));
    const auto firstSemitones = setup.first.semitones;
    const auto firstSeconds = setup.first.swellSeconds;

    const juce::dsp::ProcessSpec mono { sampleRate, static_cast<juce::uint32> (maxBlock), 1 };
    voiceDelay.setMaximumDelayInSamples (swellLookahead + delaySpare);
    voiceDelay.prepare (mono);

    shiftDelayNow = shiftDelayFor (static_cast<double> (firstSemitones));
    swell.prepare (sampleRate, maxBlock, { std::max (1, swellLookahead - roundedToGrid (shiftDelayNow)), firstSeconds });
}

void SwellPath::reset()
{
    swell.reset();
    voiceDelay.reset();
    shiftStarted = false;
}

void SwellPath::restart()
{
    voiceDelay.reset();
    swell.reset();
}

void SwellPath::setTargets (const BlockTargets& targets, bool first) noexcept
{
    if (first)
    {
        gain.setCurrentAndTargetValue (targets.swellGain);
        snap();
    }
    else
    {
        gain.setTargetValue (targets.swellGain);
    }
    setTarget (targets.semitones, targets.swellSeconds);
}

void SwellPath::snap() noexcept
{
    running = true;
    idle = 0;
    quietFor = 0;
    lastPeak = 0.0f;
    settleLeft = 0;
    lastInstalled = swell.installedShape();
}

void SwellPath::setTarget (float semitones, double seconds) noexcept
{
    // Past the first block the voice's pieces set the delay's target, wobble and all; a block
    // starting inside a piece must not put the shift without its wobble in its place.
    const auto target = shiftDelayFor (static_cast<double> (semitones));
    if (! shiftStarted)
        shiftDelayNow = shiftDelayTarget = target;
    shiftStarted = true;
    swell.request ({ std::max (1, swellLookahead - roundedToGrid (target)), seconds });
}

bool SwellPath::hasDrainedOnSilence (const float* voice, int n) noexcept
{
    // Once the voice has been silent for longer than the response, the convolution can only give
    // silence: it stops until the voice returns. Its history is silent by then, so it picks up as
    // if it had run all along. A response being made or handed over keeps it running, so that the
    // voice's return finds the new response in place.
    quietFor = loudest (voice, n) < quietVoice ? std::min (quietFor + n, swellLookahead + 4 * maxBlock) : 0;

    const auto installed = swell.installedShape();
    if (! (installed == lastInstalled))
        settleLeft = settleLength;
    lastInstalled = installed;
    const auto settled = settleLeft == 0 && installed == swell.requestedShape() && ! swell.hasPendingResponse();
    settleLeft = std::max (0, settleLeft - n);

    return settled && quietFor > swellLookahead + 2 * maxBlock && lastPeak < quietVoice;
}

void SwellPath::process (Chunk& chunk) noexcept
{
    auto* voice = chunk.voicePath;
    auto* swellL = chunk.swellL;
    auto* swellR = chunk.swellR;
    const auto* shifts = chunk.shifts;
    const auto firstPiece = chunk.firstPiece;
    const auto piece = chunk.piece;
    const auto n = chunk.n;

    if (chunk.live)
    {
        std::fill (swellL, swellL + n, 0.0f);
        std::fill (swellR, swellR + n, 0.0f);
        gain.skip (n);
        chunk.swellPeak = 0.0f;
        return;
    }

    if (gain.isSmoothing() || gain.getCurrentValue() != 0.0f)
    {
        idle = 0;
        if (hasDrainedOnSilence (voice, n))
        {
            running = false;
            std::fill (swellL, swellL + n, 0.0f);
            std::fill (swellR, swellR + n, 0.0f);
        }
        else
        {
            running = true;
            swell.process (voice, swellL, swellR, n);
        }
    }
    else
    {
        idle = std::min (idle + n, swellLookahead + 4 * maxBlock);
        running = idle <= swellLookahead + 2 * maxBlock;
        std::fill (swellL, swellL + n, 0.0f);
        std::fill (swellR, swellR + n, 0.0f);
        if (running)
            swell.process (swellL, swellL, swellR, n);  // lets the convolution drain its tail
    }

    auto peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const auto g = gain.getNextValue();
        swellL[i] *= g;
        swellR[i] *= g;
        peak = std::max ({ peak, std::abs (swellL[i]), std::abs (swellR[i]) });
    }
    lastPeak = peak;

    for (int i = 0; i < n; ++i)
    {
        if (i >= firstPiece && (i - firstPiece) % piece == 0)
            shiftDelayTarget = shiftDelayFor (shifts[(i - firstPiece) / piece]);
        shiftDelayNow += std::clamp (shiftDelayTarget - shiftDelayNow, -delaySlewPerSample, delaySlewPerSample);

        voiceDelay.pushSample (0, voice[i]);
        voice[i] = voiceDelay.popSample (0, std::max (0.0f, static_cast<float> (swellLookahead) - shiftDelayNow));
    }

    chunk.swellPeak = peak;
}

} // namespace wrtx
