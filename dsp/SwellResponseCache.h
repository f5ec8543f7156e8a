#pragma once

#include "dsp/HallReverb.h"
#include "dsp/PartitionedResponse.h"
#include "dsp/SwellShape.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <mutex>
#include <vector>

namespace wrtx
{

/** The swell's first response for a (rate, shape), kept for the whole process.

    Rendering a response runs the hall over seconds of audio, which is most of what preparing a
    swell costs. The response is a pure function of the rate and the shape, and a session's
    instances mostly start with the same few, so a new instance (or one prepared again) copies the
    response another has rendered. Only preparation uses this; the loader's renders for a moving
    HAUNT do not, so they cannot push out the shapes sessions start with. */
class SwellResponseCache
{
public:
    /** Off the audio thread: the cached response (shared, never changed), or a new render,
        then cached. */
    static std::shared_ptr<const PartitionedResponse> responseFor (double sampleRate, const SwellShape& shape, orveldsp::HallReverb& hall);

    /** How many responses this process has rendered through the cache. */
    static int rendersDone();

private:
    struct Entry
    {
        double sampleRate = 0.0;
        SwellShape shape;
        std::shared_ptr<const PartitionedResponse> response;
    };

    // A handful of rates and starting shapes; each response is a few hundred kilobytes to a few
    // megabytes, shared with the swells that play it rather than copied.
    static constexpr size_t capacity = 4;

    static SwellResponseCache& instance();

    std::mutex mutex;
    std::vector<Entry> entries;  // most recently used last
    int renders = 0;
};

} // namespace wrtx
