#pragma once

#include "dsp/HallReverb.h"
#include "dsp/PartitionedResponse.h"
#include "dsp/SwellConvolver.h"
#include "dsp/SwellShape.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

namespace wrtx
{

/** HAUNT: a reversed hall tail that rises into each phrase. Renders the hall's impulse response,
    reverses it, fades its start in and pads it so that its loud end falls exactly at the look-ahead,
    then convolves the voice with it.

    A changed shape is rendered and transformed on the loader thread and handed to the audio thread
    without a lock (through pendingReady), which fades it in over 50 ms; the response it replaced
    goes back to the loader (through retiredReady) to be freed. The loader sleeps until the audio
    thread has news for it (a new shape, a response to free, or the exit). The audio thread never
    renders unless the host renders offline, in which case the new response is made within the
    block that first asks for it and replaces the old one at once. */
class SwellVerb : private juce::Thread
{
public:
    SwellVerb();
    ~SwellVerb() override;

    /** Off the audio thread: stops the loader, renders the first response, starts the loader. */
    void prepare (double sampleRate, int maxBlock, const SwellShape& shape);

    /** Audio thread, once per block: only records the shape asked for. */
    void request (const SwellShape& shape) noexcept;

    /** Audio thread: the voice in, the swell's two channels out (`voice` may be `left`). Offline
        it may render and allocate first, but never throws. */
    void process (const float* voice, float* left, float* right, int n) noexcept;

    /** Clears the convolution's state. */
    void reset();

    /** Where instance number `instance` (counted as they are made in the process, from a number
        the process's id gives) begins its blocks after a reset, in samples within a large block:
        which small block from the golden ratio's sequence, where within it from the plastic
        number's, so that instances playing together spread both levels' block work over
        different calls (any four in a row at least 125 samples apart in each). Offline every
        instance begins at 0, so a render never depends on the instances made before it. */
    static int staggeredStart (unsigned instance, const PartitionedResponse::Layout& layout) noexcept;

    /** Asks the loader to exit, wakes it and waits for it. */
    void stopLoader();

    /** The swell length in samples: the shape's seconds, never beyond its look-ahead (seconds that
        are no number or below zero give a single sample). */
    static int swellLength (double sampleRate, const SwellShape& shape) noexcept;

    /** `count` samples of the hall's stereo impulse response from its onset. */
    static juce::AudioBuffer<float> hallResponse (double sampleRate, const SwellShape& shape,
                                                  orveldsp::HallReverb& hall, int count);

    /** The swell response: length + 1 samples, ending on the reversed hall's loud onset. */
    static juce::AudioBuffer<float> render (double sampleRate, const SwellShape& shape, orveldsp::HallReverb& hall);

    /** The host's offline-rendering flag, written by the processor before every block. */
    std::atomic<bool> offline { false };

    /** Responses the loader has finished and handed on (cancelled ones do not count). */
    std::atomic<int> responsesMade { 0 };

    /** Offline renders given up because memory ran out; the old response played on meanwhile. */
    std::atomic<int> offlineRendersFailed { 0 };

    bool isPrepared() const noexcept { return prepared; }
    SwellShape installedShape() const noexcept { return { installedLength.load(), installedSeconds.load() }; }
    SwellShape requestedShape() const noexcept;
    bool hasPendingResponse() const noexcept { return pendingReady.load (std::memory_order_acquire); }

private:
    void run() override;
    void renderWithinTheBlock() noexcept;
    void handOverFadedResponse() noexcept;

    /** Tells the loader that a request, a retired response or the exit is waiting for it. */
    void wakeLoader() noexcept;

    SwellConvolver convolver;
    PartitionedResponse::Layout layout;
    std::unique_ptr<orveldsp::HallReverb> audioHall;  // offline renders on the audio thread

    std::atomic<int> requestedLength { 48000 }, installedLength { -1 };
    std::atomic<double> requestedSeconds { 0.9 }, installedSeconds { -1.0 };
    std::shared_ptr<const PartitionedResponse> pending;
    std::atomic<bool> pendingReady { false };
    std::shared_ptr<const PartitionedResponse> retired;  // faded out: the loader lets go of it
    std::atomic<bool> retiredReady { false };
    std::atomic<unsigned> loaderNews { 0 };  // counts wakes; the loader sleeps until it moves

    bool prepared = false;
    double sampleRate = 48000.0;
    const unsigned instance;
    bool startDue = true;  // a reset's start is chosen at the next block, when offline is known
};

} // namespace wrtx
