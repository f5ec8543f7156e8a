#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace orvelworks::update
{

/** One job's HTTP requests: GET without following redirects, read in pieces so that `cancel`
    from another thread ends them promptly. The open stream is guarded by a lock so that the
    message thread can cancel it while the job's thread reads from it. */
class Connection
{
public:
    struct Got
    {
        int status = 0;        // the HTTP status, 0 when there was no answer
        juce::MemoryBlock body;
        juce::String error;    // empty on success
    };

    static constexpr int connectTimeoutMs = 20000;
    static constexpr const char* cancelledText = "cancelled";
    static constexpr const char* noAnswerText = "no answer from the update server (are you online?)";

    /** Fetches a small document (the update list) of at most `maxBytes`. */
    Got get (const juce::String& url, size_t maxBytes);

    /** Downloads into `file` (replacing it), refusing more than `expectedSize` bytes and
        reporting the count so far; `progress` returning false cancels. */
    Got download (const juce::String& url, const juce::File& file, juce::int64 expectedSize, const std::function<bool (juce::int64)>& progress);

    /** Any thread: ends the request under way and any later one. */
    void cancel();
    bool isCancelled() const noexcept { return cancelled.load(); }

    /** Where requests really go: the address itself, except in a test build, where a test may
        send them to a server of its own (on the loopback) without changing any address rule. */
    static juce::String routeOf (const juce::String& url);

#if defined (WRTX_UPDATE_TEST_SEAM)
    /** Test builds only: "https://host/path" is fetched from `base` + "/path" instead. */
    static void routeEverythingTo (const juce::String& base);
#endif

private:
    bool open (const juce::String& url, const juce::String& extraHeaders, Got& got);
    void close();
    juce::WebInputStream* stream();

    std::mutex lock;
    std::unique_ptr<juce::WebInputStream> current;
    std::atomic<bool> cancelled { false };
};

} // namespace orvelworks::update
