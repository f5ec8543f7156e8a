/*
 * Keeps one process-wide cache of up to four rendered responses, behind a mutex, keyed by sample
 * rate and shape and ordered from least to most recently used. A hit moves its entry to the back.
 * A miss renders without the lock, then checks again before caching, and drops the front entry
 * when the cache is full.
 */
#include "dsp/SwellResponseCache.h"

#include "dsp/SwellVerb.h"

#include <algorithm>

namespace wrtx
{

SwellResponseCache& SwellResponseCache::instance()
{
    static SwellResponseCache cache;
    return cache;
}

std::shared_ptr<const PartitionedResponse> SwellResponseCache::responseFor (double sampleRate, const SwellShape& shape, orveldsp::HallReverb& hall)
{
    auto& cache = instance();
    const auto sameShape = [&] (const Entry& e) { return e.sampleRate == sampleRate && e.shape == shape; };
    {
        const std::lock_guard lock (cache.mutex);
        const auto found = std::find_if (cache.entries.begin(), cache.entries.end(), sameShape);
        if (found != cache.entries.end())
        {
            // Moves the hit to the back and keeps the rest in order: [A, B, C, D] with B found
            // becomes [A, C, D, B].
            std::rotate (found, found + 1, cache.entries.end());
            return cache.entries.back().response;
        }
    }

    // Rendered outside the lock: instances preparing at once at different shapes render side by side.
    auto response = PartitionedResponse::make (SwellVerb::render (sampleRate, shape, hall), sampleRate);

    const std::lock_guard lock (cache.mutex);
    ++cache.renders;
    if (std::any_of (cache.entries.begin(), cache.entries.end(), sameShape))
        return response;  // another instance rendered the same meanwhile
    if (cache.entries.size() >= capacity)
        cache.entries.erase (cache.entries.begin());
    cache.entries.push_back ({ sampleRate, shape, response });
    return response;
}

int SwellResponseCache::rendersDone()
{
    auto& cache = instance();
    const std::lock_guard lock (cache.mutex);
    return cache.renders;
}

} // namespace wrtx
