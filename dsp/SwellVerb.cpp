#include "dsp/SwellVerb.h"

#include "dsp/SwellResponseCache.h"

#include <algorithm>
#include <cmath>

namespace wrtx
{

namespace
{
    constexpr int renderPiece = 4096;
    constexpr int loaderPollMilliseconds = 10;
} // namespace

SwellVerb::SwellVerb() : juce::Thread ("Wraithtone swell loader") {}

SwellVerb::~SwellVerb()
{
    stopLoader();
}

int SwellVerb::swellLength (double rate, const SwellShape& shape) noexcept
{
    const auto haunt = std::clamp (static_cast<double> (shape.amount) / 100.0, 0.0, 1.0);
    const auto seconds = std::clamp (2.0 * haunt, 0.05, 2.0);
    auto n = static_cast<int> (std::lround (seconds * rate));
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

void SwellVerb::loadIntoConvolution (juce::AudioBuffer<float>&& response)
{
    convolution.loadImpulseResponse (std::move (response), sampleRate, juce::dsp::Convolution::Stereo::yes,
                                     juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::yes);
}

void SwellVerb::prepare (double rate, int maxBlock, const SwellShape& shape)
{
    stopLoader();
    pendingReady.store (false, std::memory_order_release);
    pending.setSize (0, 0);

    sampleRate = rate > 0.0 ? rate : 48000.0;

    if (loaderHall == nullptr)
        loaderHall = std::make_unique<orveldsp::HallReverb>();
    if (audioHall == nullptr)
        audioHall = std::make_unique<orveldsp::HallReverb>();

    loadIntoConvolution (SwellResponseCache::responseFor (sampleRate, shape, *audioHall));

    spec = { sampleRate, static_cast<juce::uint32> (std::max (1, maxBlock)), 2 };
    convolution.prepare (spec);
    convolution.reset();

    requestedLength = installedLength = shape.length;
    requestedAmount = installedAmount = shape.amount;

    prepared = true;
    startThread (juce::Thread::Priority::low);
}

void SwellVerb::request (const SwellShape& shape) noexcept
{
    requestedLength.store (std::max (1, shape.length), std::memory_order_relaxed);
    requestedAmount.store (std::clamp (shape.amount, 0, 100), std::memory_order_relaxed);
}

SwellShape SwellVerb::requestedShape() const noexcept
{
    return { requestedLength.load (std::memory_order_relaxed), requestedAmount.load (std::memory_order_relaxed) };
}

void SwellVerb::run()
{
    while (! threadShouldExit())
    {
        const auto shape = requestedShape();

        if (! pendingReady.load (std::memory_order_acquire) && ! (shape == installedShape()))
        {
            auto response = render (sampleRate, shape, *loaderHall);

            // Asked for something else meanwhile: this one is already out of date.
            if (! (requestedShape() == shape))
                continue;

            pending = std::move (response);
            installedLength = shape.length;
            installedAmount = shape.amount;
            ++responsesMade;
            pendingReady.store (true, std::memory_order_release);
        }

        wait (loaderPollMilliseconds);
    }
}

void SwellVerb::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    if (offline.load (std::memory_order_relaxed))
        renderWithinTheBlock();

    if (pendingReady.load (std::memory_order_acquire))
    {
        loadIntoConvolution (std::move (pending));
        pendingReady.store (false, std::memory_order_release);
    }

    convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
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
        auto response = render (sampleRate, wanted, *audioHall);
        loadIntoConvolution (std::move (response));
        convolution.prepare (spec);
        installedLength.exchange (wanted.length);
        installedAmount.exchange (wanted.amount);
    }
    catch (...)
    {
        ++offlineRendersFailed;
    }
}

void SwellVerb::reset()
{
    if (prepared)
        convolution.reset();
}

void SwellVerb::stopLoader()
{
    signalThreadShouldExit();
    notify();
    stopThread (-1);
}

} // namespace wrtx
