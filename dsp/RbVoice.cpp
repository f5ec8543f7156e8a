#include "dsp/RbVoice.h"

#include "dsp/LiveShifter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace wrtx
{

namespace
{
    constexpr double ratioStep = 1.0 / 8192.0;
    constexpr double largestSlewSemitones = 1.5;
    constexpr int largestRepairableShortfall = 8;
    constexpr int measurePiece = 128;
    constexpr int maxPiece = 2048;  // keeps any call well inside the rings

    // Delays measured per (rate, channels, live) for the whole process: one measurement each.
    struct DelayCache
    {
        std::mutex mutex;
        std::map<std::tuple<int, int, bool>, int> delays;
        int measurements = 0;
    };

    DelayCache& delayCache()
    {
        static DelayCache cache;
        return cache;
    }

    std::tuple<int, int, bool> delayKey (double rate, int channels, bool live) noexcept
    {
        return { static_cast<int> (std::lround (rate)), std::clamp (channels, 1, 2), live };
    }

    // The stretcher sizes its resampler and scratch the first time it meets a ratio that needs more
    // room than any before, which must happen here, not on the audio thread. The room a ratio
    // needs grows with the denominator of its fraction and with its distance from 1, so these
    // twenty stand for every quantised ratio between 1/8 and 8: the octaves and the thirds, one and
    // three steps inside both ends of the range, a step either side of 1/2, 1, 3/2 and 4, the
    // ratio of a fifth down, and 1 again to leave the voice at rest. The real-time test sweeps the
    // whole range after this warm-up and fails on any allocation.
    const double warmUpRatios[] {
        1.0, 0.25, 4.0, 0.5, 2.0, 1.0 / 3.0, 3.0,
        8.0 - 1.0 * ratioStep, 8.0 - 3.0 * ratioStep, 0.125 + 1.0 * ratioStep, 0.125 + 3.0 * ratioStep,
        1.0 - ratioStep, 1.0 + ratioStep, 4.0 - ratioStep, 4.0 - 3.0 * ratioStep,
        0.5 + ratioStep, 0.5 + 3.0 * ratioStep, 1.5 - ratioStep, 5461.0 * ratioStep, 1.0,
    };
} // namespace

double RbVoice::quantizeRatio (double ratio) noexcept
{
    const auto clamped = std::clamp (ratio, 0.125, 8.0);
    return std::round (clamped * 8192.0) / 8192.0;
}

double RbVoice::ratioForSemitones (double semitones) noexcept
{
    const auto r = std::abs (semitones) < 0.0001 ? 1.0 - 1.0 / 8192.0 : std::exp2 (semitones / 12.0);
    return quantizeRatio (r);
}

int RbVoice::optionsFor (bool isLive) noexcept
{
    return LiveShifter::optionFormantPreserved | LiveShifter::optionChannelsTogether
         | (isLive ? LiveShifter::optionWindowShort : LiveShifter::optionWindowMedium);
}

int RbVoice::delayMeasurementsRun()
{
    auto& cache = delayCache();
    const std::lock_guard lock (cache.mutex);
    return cache.measurements;
}

void RbVoice::rememberDelay (double rate, int numChannels, bool isLive, int delay)
{
    auto& cache = delayCache();
    const std::lock_guard lock (cache.mutex);
    cache.delays.try_emplace (delayKey (rate, numChannels, isLive), delay);
}

std::optional<int> RbVoice::knownDelay (double rate, int numChannels, bool isLive)
{
    auto& cache = delayCache();
    const std::lock_guard lock (cache.mutex);
    const auto found = cache.delays.find (delayKey (rate, numChannels, isLive));
    if (found == cache.delays.end())
        return std::nullopt;
    return found->second;
}

RbVoice::RbVoice() = default;

RbVoice::~RbVoice()
{
    worker.reset();  // before anything it runs goes
}

int RbVoice::ringSizeFor (int block) noexcept
{
    int size = 1;
    while (size < 4 * block + 10240)
        size *= 2;
    return size;
}

void RbVoice::prepare (double rate, int numChannels, bool isLive)
{
    waitForWorker();
    sampleRate = rate;
    channels = std::clamp (numChannels, 1, 2);
    live = isLive;

    auto newLogger = std::make_shared<QuietLogger>();
    auto newShifter = std::make_unique<LiveShifter> (static_cast<size_t> (std::lround (rate)),
                                                     static_cast<size_t> (channels), newLogger, optionsFor (live));
    setShifter (std::move (newShifter), std::move (newLogger));

    warmUp();

    int delay = 0;
    {
        auto& cache = delayCache();
        const std::lock_guard lock (cache.mutex);
        const auto key = delayKey (rate, channels, live);

        if (const auto found = cache.delays.find (key); found != cache.delays.end())
            delay = found->second;
        else
        {
            delay = cache.delays[key] = measureDelay();
            ++cache.measurements;
        }
    }

    measuredDelay = alignedDelay = delay;
    reset();
    shifter->setMayRest (restAllowed);  // warmed and measured on every block
}

void RbVoice::setMayRest (bool allowed) noexcept
{
    restAllowed = allowed;
    if (shifter != nullptr)
        shifter->setMayRest (allowed);
}

bool RbVoice::isPreparedFor (double rate, int numChannels, bool isLive) const noexcept
{
    return shifter != nullptr && logger != nullptr && sampleRate == rate && channels == std::clamp (numChannels, 1, 2) && live == isLive;
}

void RbVoice::useWorker (bool wanted)
{
    if (wanted && worker == nullptr)
        worker = std::make_unique<BlockWorker> ("wraithtone-vox", [this] { runOrderedBlocks(); });
    else if (! wanted && worker != nullptr)
    {
        waitForWorker();
        worker.reset();
    }
}

double RbVoice::steadySeconds() noexcept
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

void RbVoice::waitForWorker() const noexcept
{
    if (worker == nullptr)
        return;

    // Asleep, not spinning: a waiting thread of a higher real-time priority than the worker's
    // would otherwise keep it from the core it needs, for ever.
    for (auto done = blocksDone.load (std::memory_order_acquire); done < blocksOrdered.load (std::memory_order_relaxed);
         done = blocksDone.load (std::memory_order_acquire))
        blocksDone.wait (done, std::memory_order_acquire);
}

void RbVoice::setShifter (std::unique_ptr<BlockShifter> replacement, std::shared_ptr<QuietLogger> replacementLogger)
{
    waitForWorker();
    untouchedSinceReset = false;
    shifter = std::move (replacement);
    logger = std::move (replacementLogger);
    blockSize = static_cast<int> (shifter->getBlockSize());

    const auto ringSize = static_cast<size_t> (ringSizeFor (blockSize));
    for (size_t ch = 0; ch < 2; ++ch)
    {
        blockIn[ch].assign (static_cast<size_t> (blockSize), 0.0f);
        blockOut[ch].assign (static_cast<size_t> (blockSize), 0.0f);
        flushOut[ch].assign (512, 0.0f);
        inRing[ch].assign (ringSize, 0.0f);
        outRing[ch].assign (ringSize, 0.0f);
        blockInPointers[ch] = blockIn[ch].data();
        blockOutPointers[ch] = blockOut[ch].data();
    }
    silence.assign (512, 0.0f);
    ringMask = static_cast<int> (ringSize) - 1;
}

void RbVoice::drain (int n) noexcept
{
    if (flushRemaining <= 0)
        return;

    const float* silent[] { silence.data(), silence.data() };
    float* drained[] { flushOut[0].data(), flushOut[1].data() };
    process (silent, drained, n, false);
    flushRemaining -= n;
}

void RbVoice::warmUp()
{
    untouchedSinceReset = false;
    for (auto& channel : blockIn)
        std::fill (channel.begin(), channel.end(), 0.0f);

    for (const auto ratio : warmUpRatios)
    {
        shifter->setPitchScale (quantizeRatio (ratio));
        shifter->setFormantScale (1.0);
        for (int i = 0; i < 3; ++i)
            shifter->shift (blockInPointers.data(), blockOutPointers.data());
    }

    shifter->setPitchScale (1.0);
    pitchRatio = formantScale = 1.0;
}

void RbVoice::startShifterAt (double ratio, double scale) noexcept
{
    shifter->setPitchScale (1.0);
    shifter->setFormantScale (1.0);
    shifter->reset();

    shifter->setPitchScale (ratio);
    shifter->setFormantScale (scale);
    shifterRatio = ratio;
    shifterFormantScale = scale;

    // One block of silence, whose output is dropped: part of the delay the voice measures.
    for (auto& channel : blockIn)
        std::fill (channel.begin(), channel.end(), 0.0f);
    shifter->shift (blockInPointers.data(), blockOutPointers.data());
    gapLength = 0;
}

void RbVoice::reset()
{
    if (shifter == nullptr || untouchedSinceReset)
        return;

    waitForWorker();
    pitchRatio = formantScale = 1.0;
    targetRatio = appliedRatio = pitchRatio;
    startShifterAt (pitchRatio, formantScale);

    flushRemaining = 0;
    for (size_t ch = 0; ch < 2; ++ch)
    {
        std::fill (inRing[ch].begin(), inRing[ch].end(), 0.0f);
        std::fill (outRing[ch].begin(), outRing[ch].end(), 0.0f);
    }

    inRead = inWrite = outRead = orderedUpTo = 0;
    outWrite = blockSize + alignedDelay - measuredDelay + 8 + static_cast<int> (shifter->headroom());
    blocksOrdered.store (0);
    blocksDone.store (0);
    outWritten.store (outWrite);
    outReadShared.store (0);
    pace.reset();
    untouchedSinceReset = true;
}

int RbVoice::measureDelay()
{
    const auto handOverBefore = handOverAllowed;
    handOverAllowed = false;
    untouchedSinceReset = false;
    alignedDelay = measuredDelay = 0;
    pitchRatio = formantScale = 1.0;
    reset();

    const auto n = std::max (static_cast<int> (0.6 * sampleRate), 8 * blockSize);
    if (n <= 0)
        return 0;

    // Reproducible white noise in [-0.25, 0.25).
    std::vector<float> x (static_cast<size_t> (n));
    uint32_t state = 0x2545F491u;
    for (auto& sample : x)
    {
        state = 1664525u * state + 1013904223u;
        sample = static_cast<float> ((static_cast<double> (state >> 8) / 16777216.0 - 0.5) * 0.5);
    }

    std::vector<float> y0 (static_cast<size_t> (n)), y1 (static_cast<size_t> (n));
    for (int start = 0; start < n; start += measurePiece)
    {
        const auto count = std::min (measurePiece, n - start);
        const float* in[] { x.data() + start, x.data() + start };
        float* out[] { y0.data() + start, y1.data() + start };
        process (in, out, count, true);
    }

    const auto lags = std::min (n / 2, 16384);
    auto best = -1.0e30;
    int bestLag = 0;

    for (int d = 0; d < lags; ++d)
    {
        double correlation = 0.0;
        for (int i = lags; i < n; i += 3)
            correlation += static_cast<double> (y0[static_cast<size_t> (i)]) * static_cast<double> (x[static_cast<size_t> (i - d)]);

        if (correlation > best)
        {
            best = correlation;
            bestLag = d;
        }
    }

    handOverAllowed = handOverBefore;
    return bestLag;
}

void RbVoice::process (const float* const* in, float* const* out, int n, bool active) noexcept
{
    untouchedSinceReset = false;
    if (shifter == nullptr || n <= 0)
    {
        for (int ch = 0; ch < channels; ++ch)
            std::fill (out[ch], out[ch] + std::max (0, n), 0.0f);
        return;
    }

    if (active)
        flushRemaining = 2 * blockSize + alignedDelay;

    // A host that renders faster than real time without saying so gets the blocks run within its
    // calls, as offline: its thread has no deadline to miss, and the worker could not keep up.
    auto handing = handOverAllowed && worker != nullptr;
    if (handing)
    {
        pace.called (n / (sampleRate > 0.0 ? sampleRate : 48000.0), paceClock());
        handing = ! pace.ahead();
    }
    if (! handing)
        waitForWorker();  // what the worker was given comes first

    for (int done = 0; done < n;)
    {
        const auto count = std::min (maxPiece, n - done);

        for (size_t ch = 0; ch < static_cast<size_t> (channels); ++ch)
            for (int i = 0; i < count; ++i)
                inRing[ch][static_cast<size_t> ((inWrite + i) & ringMask)] = in[ch][done + i];
        inWrite += count;

        auto ordered = false;
        while (inWrite - orderedUpTo >= blockSize)
        {
            orderBlock();
            ordered = true;
        }

        if (ordered && handing)
            worker->wake();
        else if (ordered)
            runOrderedBlocks();

        const auto written = outWritten.load (std::memory_order_acquire);
        const auto copied = static_cast<int> (std::clamp<std::int64_t> (written - outRead, 0, count));
        for (size_t ch = 0; ch < static_cast<size_t> (channels); ++ch)
        {
            for (int i = 0; i < copied; ++i)
                out[ch][done + i] = outRing[ch][static_cast<size_t> ((outRead + i) & ringMask)];
            std::fill (out[ch] + done + copied, out[ch] + done + count, 0.0f);
        }
        if (copied < count)
            missed.fetch_add (1, std::memory_order_relaxed);

        outRead += count;
        outReadShared.store (outRead, std::memory_order_relaxed);
        done += count;
    }
}

void RbVoice::orderBlock() noexcept
{
    // The pitch slew: at most 1.5 semitones per block, each step quantized.
    if (targetRatio != appliedRatio)
    {
        const auto semitones = 12.0 * std::log2 (targetRatio / appliedRatio);
        const auto step = std::clamp (semitones, -largestSlewSemitones, largestSlewSemitones);
        appliedRatio = std::abs (step - semitones) < 1e-9 ? quantizeRatio (targetRatio)
                                                          : quantizeRatio (appliedRatio * std::exp2 (step / 12.0));
    }

    const auto block = blocksOrdered.load (std::memory_order_relaxed);
    auto& slot = orders[static_cast<size_t> (block % orderSlots)];
    slot.ratio.store (appliedRatio, std::memory_order_relaxed);
    slot.formantScale.store (formantScale, std::memory_order_relaxed);
    orderedUpTo += blockSize;
    blocksOrdered.store (block + 1, std::memory_order_release);
}

void RbVoice::runOrderedBlocks() noexcept
{
    for (;;)
    {
        const auto ordered = blocksOrdered.load (std::memory_order_acquire);
        const auto done = blocksDone.load (std::memory_order_relaxed);
        if (done >= ordered)
            return;

        if (ordered - done > mostBlocksBehind)
        {
            catchUp (ordered);
            continue;
        }

        const auto& slot = orders[static_cast<size_t> (done % orderSlots)];
        runBlock (slot.ratio.load (std::memory_order_relaxed), slot.formantScale.load (std::memory_order_relaxed));
        blocksDone.store (done + 1, std::memory_order_release);
        blocksDone.notify_all();
    }
}

void RbVoice::catchUp (std::int64_t ordered) noexcept
{
    // The worker fell far behind (a machine too busy to give it its time). The blocks it missed have
    // long been played as silence; it drops them and starts the shifter afresh at the newest, whose
    // output then lands where it always would: the voice returns at its delay.
    const auto newest = ordered - 1;
    for (auto block = blocksDone.load (std::memory_order_relaxed); block < newest; ++block)
    {
        for (size_t ch = 0; ch < static_cast<size_t> (channels); ++ch)
            for (int i = 0; i < blockSize; ++i)
                outRing[ch][static_cast<size_t> ((outWrite + i) & ringMask)] = 0.0f;
        inRead += blockSize;
        outWrite += blockSize;
    }

    const auto& slot = orders[static_cast<size_t> (newest % orderSlots)];
    startShifterAt (slot.ratio.load (std::memory_order_relaxed), slot.formantScale.load (std::memory_order_relaxed));
    outWritten.store (outWrite, std::memory_order_release);
    blocksDone.store (newest, std::memory_order_release);
    blocksDone.notify_all();
}

void RbVoice::runBlock (double ratio, double scale) noexcept
{
    for (size_t ch = 0; ch < static_cast<size_t> (channels); ++ch)
        for (int i = 0; i < blockSize; ++i)
            blockIn[ch][static_cast<size_t> (i)] = inRing[ch][static_cast<size_t> ((inRead + i) & ringMask)];
    inRead += blockSize;

    if (ratio != shifterRatio)
    {
        shifter->setPitchScale (ratio);
        shifterRatio = ratio;
    }
    if (scale != shifterFormantScale)
    {
        shifter->setFormantScale (scale);
        shifterFormantScale = scale;
    }

    logger->got = -1;
    shifter->shift (blockInPointers.data(), blockOutPointers.data());

    for (size_t ch = 0; ch < static_cast<size_t> (channels); ++ch)
        for (int i = 0; i < blockSize; ++i)
            outRing[ch][static_cast<size_t> ((outWrite + i) & ringMask)] = blockOut[ch][static_cast<size_t> (i)];

    repairPendingGap();

    // A block a few samples short leaves a hole that would click; it is bridged once the sample
    // after it exists, that is after the next block. Longer holes are left as they came.
    const auto got = logger->got;
    if (got > 0 && blockSize - got <= largestRepairableShortfall)
    {
        gapStart = outWrite + got;
        gapLength = blockSize - got;
    }

    outWrite += blockSize;
    outWritten.store (outWrite, std::memory_order_release);
}

void RbVoice::repairPendingGap() noexcept
{
    if (gapLength <= 0)
        return;

    if (outReadShared.load (std::memory_order_relaxed) <= gapStart)
    {
        for (size_t ch = 0; ch < static_cast<size_t> (channels); ++ch)
        {
            auto& ring = outRing[ch];
            const auto a = ring[static_cast<size_t> ((gapStart - 1) & ringMask)];
            const auto b = ring[static_cast<size_t> ((gapStart + gapLength) & ringMask)];
            for (int k = 1; k <= gapLength; ++k)
                ring[static_cast<size_t> ((gapStart + k - 1) & ringMask)]
                    = a + static_cast<float> (k) * (b - a) / static_cast<float> (gapLength + 1);
        }
    }

    gapLength = 0;
}

} // namespace wrtx
