#include "dsp/SwellVerb.h"

#include "dsp/SwellResponseCache.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unistd.h>

namespace wrtx
{

namespace
{
    constexpr int renderPiece = 4096;
    // Counted from a number of the process's own, so that instances in hosts that give each
    // plug-in a process of its own do not all begin alike either.
    std::atomic<unsigned> instancesMade { static_cast<unsigned> (getpid()) * 2654435761u };
} // namespace

SwellVerb::SwellVerb() : juce::Thread ("Wraithtone swell loader"), instance (instancesMade.fetch_add (1)) {}

int SwellVerb::staggeredStart (unsigned instanceNumber, const PartitionedResponse::Layout& blocks) noexcept
{
    // Two low-discrepancy sequences: any run of them spreads evenly, so neighbours never meet.
    constexpr double golden = 0.6180339887498949, plastic = 0.7548776662466927;
    const auto small = std::max (1, blocks.smallBlock);
    const auto smallBlocks = std::max (1, blocks.largeBlock / small);
    const auto which = static_cast<int> (std::fmod (instanceNumber * golden, 1.0) * smallBlocks);
    const auto within = static_cast<int> (std::fmod (instanceNumber * plastic, 1.0) * small);
    return std::clamp (which, 0, smallBlocks - 1) * small + std::clamp (within, 0, small - 1);
}

SwellVerb::~SwellVerb()
{
    stopLoader();
}

int SwellVerb::swellLength (double rate, const SwellShape& shape) noexcept
{
    const auto seconds = std::isfinite (shape.seconds) ? std::max (0.0, shape.seconds) : 0.0;
    auto n = static_cast<int> (std::lround (std::min (seconds * rate, static_cast<double> (std::numeric_limits<int>::max()))));
    n = std::min (std::max (1, shape.length), n);
    return n > 0 ? n : 1;
}

juce::AudioBuffer<float> SwellVerb::hallResponse (double rate, const SwellShape& shape, orveldsp::HallReverb& hall, int count)
{
    if (count <= 0)
        count = std::max (2, shape.length + 1);

    hall.prepare (rate);
    hall.setVoiceShape();

    // A reverberation time a little longer than the swell, so that its tail has died when the voice comes.
    const auto n = swellLength (rate, shape);
    const auto target = std::clamp (1.2 * n / rate, 2.0, 5.0);
    hall.setDecay (orveldsp::HallReverb::decayForSeconds (static_cast<float> (target)));

    const auto u = hall.latency();
    const auto v = static_cast<int> (std::lround (0.1 * rate));
    const auto w = count + u + v;

    juce::AudioBuffer<float> rendered (2, w);
    rendered.clear();
    rendered.setSample (0, 0, 1.0f);
    rendered.setSample (1, 0, 1.0f);

    for (int start = 0; start < w; start += renderPiece)
    {
        const auto length = std::min (renderPiece, w - start);
        auto* left = rendered.getWritePointer (0, start);
        auto* right = rendered.getWritePointer (1, start);
        hall.process (left, right, left, right, length);
    }

    const auto peak = std::max (rendered.getMagnitude (0, 0, w), rendered.getMagnitude (1, 0, w));
    const auto threshold = 0.001f * peak;

    auto onset = std::max (u + v, u + 1);
    for (int i = u; i < u + v; ++i)
    {
        if (std::abs (rendered.getSample (0, i)) >= threshold || std::abs (rendered.getSample (1, i)) >= threshold)
        {
            onset = i;
            break;
        }
    }

    juce::AudioBuffer<float> response (2, count);
    for (int ch = 0; ch < 2; ++ch)
        response.copyFrom (ch, 0, rendered, ch, onset, count);
    return response;
}

juce::AudioBuffer<float> SwellVerb::render (double rate, const SwellShape& shape, orveldsp::HallReverb& hall)
{
    const auto n = swellLength (rate, shape);
    auto tail = hallResponse (rate, shape, hall, n + 1);

    tail.reverse (0, n + 1);

    const auto fade = std::clamp (static_cast<int> (std::lround (0.5 * (n + 1))), 1, n + 1);
    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < fade; ++k)
            tail.setSample (ch, k, tail.getSample (ch, k) * static_cast<float> (k) / static_cast<float> (fade));

    const auto lookahead = std::max (1, shape.length);
    juce::AudioBuffer<float> response (2, lookahead + 1);
    response.clear();
    for (int ch = 0; ch < 2; ++ch)
        response.copyFrom (ch, lookahead - n, tail, ch, 0, n + 1);
    return response;
}

void SwellVerb::prepare (double rate, int, const SwellShape& shape)
{
    stopLoader();
    pendingReady.store (false, std::memory_order_release);
    pending.reset();
    retiredReady.store (false, std::memory_order_release);
    retired.reset();

    sampleRate = rate > 0.0 ? rate : 48000.0;

    // A hall that renders responses holds megabytes of delay lines: each is made for its renders
    // and let go after them (offline, the audio thread's stays while the host renders offline).
    audioHall.reset();

    layout = PartitionedResponse::Layout::forRate (sampleRate);

    // Room for the longest response a moving shift can ask for: the look-ahead is at most two
    // seconds, and the shift's delay moves it by far less than a large block either way.
    const auto longest = std::max (shape.length, static_cast<int> (std::lround (2.0 * sampleRate))) + 2 * layout.largeBlock + 1;
    convolver.prepare (sampleRate, layout, longest);
    {
        orveldsp::HallReverb hall;
        convolver.install (SwellResponseCache::responseFor (sampleRate, shape, hall), false);
    }

    requestedLength = installedLength = shape.length;
    requestedSeconds = installedSeconds = shape.seconds;

    startDue = true;
    prepared = true;
    startThread (juce::Thread::Priority::low);
}

void SwellVerb::request (const SwellShape& shape) noexcept
{
    const auto length = std::max (1, shape.length);
    const auto seconds = shape.seconds;
    if (length == requestedLength.load (std::memory_order_relaxed) && seconds == requestedSeconds.load (std::memory_order_relaxed))
        return;

    requestedLength.store (length, std::memory_order_relaxed);
    requestedSeconds.store (seconds, std::memory_order_relaxed);
    wakeLoader();
}

void SwellVerb::wakeLoader() noexcept
{
    // A futex wake: no lock, no allocation, no wait; and only when there is news for the loader.
    loaderNews.fetch_add (1, std::memory_order_release);
    loaderNews.notify_one();
}

SwellShape SwellVerb::requestedShape() const noexcept
{
    return { requestedLength.load (std::memory_order_relaxed), requestedSeconds.load (std::memory_order_relaxed) };
}

void SwellVerb::run()
{
    while (! threadShouldExit())
    {
        // Read before looking at the requests: news that arrives while they are being handled
        // makes the wait below return at once.
        const auto news = loaderNews.load (std::memory_order_acquire);
        const auto shape = requestedShape();

        if (retiredReady.load (std::memory_order_acquire))
        {
            retired.reset();
            retiredReady.store (false, std::memory_order_release);
        }

        if (! pendingReady.load (std::memory_order_acquire) && ! (shape == installedShape()))
        {
            auto response = [&]
            {
                orveldsp::HallReverb hall;
                return PartitionedResponse::make (render (sampleRate, shape, hall), sampleRate);
            }();

            // Asked for something else meanwhile: this one is already out of date.
            if (! (requestedShape() == shape))
                continue;

            pending = std::move (response);
            installedLength = shape.length;
            installedSeconds = shape.seconds;
            ++responsesMade;
            pendingReady.store (true, std::memory_order_release);
        }

        if (! threadShouldExit())
            loaderNews.wait (news, std::memory_order_acquire);
    }
}

void SwellVerb::process (const float* voice, float* left, float* right, int n) noexcept
{
    if (! prepared)
    {
        std::fill_n (left, n, 0.0f);
        std::fill_n (right, n, 0.0f);
        return;
    }

    const auto isOffline = offline.load (std::memory_order_relaxed);
    if (startDue)
    {
        startDue = false;
        convolver.startAt (isOffline ? 0 : staggeredStart (instance, layout));
    }

    if (isOffline)
        renderWithinTheBlock();

    if (pendingReady.load (std::memory_order_acquire) && convolver.canFadeIn())
    {
        convolver.install (std::move (pending), true);
        pendingReady.store (false, std::memory_order_release);
        // A shape asked for while this one waited can be rendered now.
        if (! (requestedShape() == installedShape()))
            wakeLoader();
    }

    convolver.process (voice, left, right, n);
    handOverFadedResponse();
}

void SwellVerb::handOverFadedResponse() noexcept
{
    // Freed on the loader, never here. While the loader has not yet freed the last one, the
    // faded response waits in the convolver (and no new one fades in meanwhile).
    if (retiredReady.load (std::memory_order_acquire) || convolver.isFading())
        return;
    if (auto faded = convolver.takeFadedOut())
    {
        retired = std::move (faded);
        retiredReady.store (true, std::memory_order_release);
        wakeLoader();
    }
}

void SwellVerb::renderWithinTheBlock() noexcept
{
    const auto wanted = requestedShape();
    if (wanted == installedShape())
        return;

    // The engine's audio path is noexcept: an exception escaping from here would end the host.
    // When memory runs out the old response stays in use, the installed shape stays as it was,
    // and the next block (or the loader, which keeps running offline) tries again.
    try
    {
        if (audioHall == nullptr)
            audioHall = std::make_unique<orveldsp::HallReverb>();
        auto response = PartitionedResponse::make (render (sampleRate, wanted, *audioHall), sampleRate);
        convolver.install (std::move (response), false);  // the old one is freed here: offline
        installedLength.exchange (wanted.length);
        installedSeconds.exchange (wanted.seconds);
    }
    catch (...)
    {
        ++offlineRendersFailed;
    }
}

void SwellVerb::reset()
{
    if (prepared)
        convolver.reset();
    startDue = true;
}

void SwellVerb::stopLoader()
{
    signalThreadShouldExit();
    wakeLoader();
    stopThread (-1);
}

} // namespace wrtx
