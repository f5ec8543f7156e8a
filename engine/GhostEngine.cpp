#include "engine/GhostEngine.h"

#include "engine/ShiftDelays.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
    // The chunk the stages run in: large enough that per-chunk work stays small, small enough
    // that the scratch buffers stay in the cache.
    constexpr int smallestChunk = 32;
    constexpr int largestChunk = 512;

    constexpr double latencySeconds = 2.0;         // the longest swell, which the host lines up
    constexpr long loudnessBlocksPerSecond = 100;  // the loudness meters read 10 ms blocks
} // namespace

GhostEngine::GhostEngine() = default;

GhostEngine::~GhostEngine() = default;

int GhostEngine::latencyFor (double rate, int cap) noexcept
{
    const auto twoSeconds = static_cast<int> (std::round (latencySeconds * rate));
    return (cap > 0 && cap < twoSeconds) ? cap : twoSeconds;
}

//==============================================================================
void GhostEngine::prepare (double rate, int block, int numChannels, const GhostSettings& settings, int latencyCap)
{
    setup.sampleRate = rate > 0.0 ? rate : 48000.0;
    setup.channels = std::clamp (numChannels, 1, 2);
    setup.maxBlock = block <= 0 ? largestChunk : std::clamp (block, smallestChunk, largestChunk);
    setup.latencyCap = std::max (0, latencyCap);
    setup.totalLatency = latencyFor (setup.sampleRate, setup.latencyCap);
    setup.loudnessBlock = std::max (1, static_cast<int> (std::lround (setup.sampleRate) / loudnessBlocksPerSecond));
    setup.first = wrtx::BlockTargets::from (settings);

    // First: looking up the shift delays hands the pitch voice the build's measurement of its
    // delay at the common rates.
    wrtx::ShiftDelays::measuredFor (setup.sampleRate);

    // The pitch voice's warm-up is most of the time a prepare takes: it runs beside the other
    // stages' preparation once the voice's delay (which the swell's length needs) is known.
    const auto knownLatency = wrtx::PitchVoice::latencyAfterPrepare (setup.sampleRate);
    std::jthread warming;  // joined on every way out, also when a stage below throws
    const auto voiceSetup = setup;
    if (knownLatency.has_value())
        warming = std::jthread ([this, voiceSetup] { pitch.prepare (voiceSetup); });
    else
        pitch.prepare (voiceSetup);
    const auto pitchLatency = knownLatency.has_value() ? *knownLatency : pitch.latency();

    breath.prepare (setup);
    setup.voiceLatency = breath.latency() + pitchLatency;

    input.prepare (setup);
    gate.prepare (setup);
    whisper.prepare (setup);
    ring.prepare (setup);
    swell.prepare (setup);
    hall.prepare (setup);
    output.prepare (setup);

    if (warming.joinable())
        warming.join();
    jassert (pitch.latency() == pitchLatency);

    for (auto* scratch : { &dryL, &dryR, &voiceIn, &muteGain, &voiceBreath, &voicePath, &swellL, &swellR, &hallL, &hallR, &hallMix })
        scratch->assign (static_cast<size_t> (setup.maxBlock), 0.0f);

    live = settings.live;
    prepared = true;
    reset();
}

void GhostEngine::reset()
{
    if (! prepared)
        return;

    input.reset();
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
void GhostEngine::applyLive (bool on) noexcept
{
    live = on;
    if (! on)
        pitch.disarm();

    input.muteFor (breath.latency());

    breath.forgetAlignment();
    swell.restart();
    output.restart();
    hall.restart();
}

void GhostEngine::updateLiveBookkeeping (bool liveRequested) noexcept
{
    if (liveRequested && ! live)
        pitch.arm();

    if (liveRequested == live)
    {
        if (output.isFadingOut() && ! liveSwitchPending)
            output.fadeIn();
    }
    else if (! output.isFadingOut())
    {
        output.fadeOut();  // a 10 ms fade-out of the whole output
    }
}

void GhostEngine::setBlockTargets (const GhostSettings& settings) noexcept
{
    targets = wrtx::BlockTargets::from (settings);

    // The first block after a reset lands on its targets at once; every later one ramps to them.
    const auto first = ! started;
    input.setTargets (targets, first);
    whisper.setTargets (targets, first);
    breath.setTargets (targets, first);
    pitch.setTargets (targets, first);
    ring.setTargets (targets, first);
    swell.setTargets (targets, first);
    hall.setTargets (targets, first);
    output.setTargets (targets, first);

    if (first)
    {
        live = settings.live;
        liveSwitchPending = false;
        pitch.snapArmed (settings.live);
        started = true;
    }
    updateLiveBookkeeping (settings.live);
}

//==============================================================================
void GhostEngine::process (juce::AudioBuffer<float>& buffer, const GhostSettings& settings) noexcept
{
    const auto n = std::min (buffer.getNumChannels(), setup.channels);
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
        const auto len = std::min (setup.maxBlock, numSamples - offset);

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
        output.fadeIn();
    }

    wrtx::Chunk chunk;
    chunk.n = n;
    chunk.live = live;
    chunk.left = left;
    chunk.right = right;
    chunk.dryL = dryL.data();
    chunk.dryR = dryR.data();
    chunk.voice = voiceIn.data();
    chunk.mute = muteGain.data();
    chunk.voiceWithBreath = voiceBreath.data();
    chunk.voicePath = voicePath.data();
    chunk.swellL = swellL.data();
    chunk.swellR = swellR.data();
    chunk.hallL = hallL.data();
    chunk.hallR = hallR.data();
    chunk.hallMix = hallMix.data();
    chunk.voiceMoves = targets.voiceMoves;

    input.process (chunk);
    gate.process (chunk);
    whisper.process (chunk);
    breath.process (chunk);
    pitch.process (chunk);
    ring.process (chunk);
    swell.process (chunk);
    raiseMeter (swellPeak, chunk.swellPeak);
    hall.process (chunk);
    output.process (chunk);

    // Once the output has faded out for a live switch (and the live shifter is warm when going
    // live), the next chunk switches.
    if (output.isFadedOut() && settings.live != live && (! settings.live || pitch.isWarm()))
        liveSwitchPending = true;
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
