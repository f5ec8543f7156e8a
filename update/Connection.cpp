/*
 * Carries one update job's HTTP traffic. `open` builds a web stream for the routed address,
 * connects it, and turns a failure or any status but 200 into an error. `get` and `download` then
 * read the body in fixed pieces and check the cancel flag between reads. The stream sits in
 * `current` behind `lock`, which it shares with `cancel`, and `cancel` may run on another thread.
 * The `cancelled` flag is never cleared here, so once it is set every later request on the same
 * object fails.
 */
#include "update/Connection.h"

namespace orvelworks::update
{

namespace
{
    constexpr int smallRead = 16 * 1024;
    constexpr int largeRead = 64 * 1024;

#if defined (WRTX_UPDATE_TEST_SEAM)
    juce::String& testRoute()
    {
        static juce::String base;
        return base;
    }
#endif
}

juce::String Connection::routeOf (const juce::String& url)
{
#if defined (WRTX_UPDATE_TEST_SEAM)
    if (testRoute().isNotEmpty())
    {
        const auto afterScheme = url.fromFirstOccurrenceOf ("://", false, false);
        return testRoute() + (afterScheme.contains ("/") ? afterScheme.fromFirstOccurrenceOf ("/", true, false) : juce::String ("/"));
    }
#endif
    return url;
}

#if defined (WRTX_UPDATE_TEST_SEAM)
void Connection::routeEverythingTo (const juce::String& base)
{
    testRoute() = base;
}
#endif

void Connection::cancel()
{
    // The flag is set before the lock is taken, and `open` checks it again under the lock once the
    // stream exists. A cancel that races with `open` is therefore either found here with the new
    // stream or seen there.
    cancelled = true;
    const std::lock_guard<std::mutex> guard (lock);
    if (current != nullptr)
        current->cancel();
}

juce::WebInputStream* Connection::stream()
{
    const std::lock_guard<std::mutex> guard (lock);
    return current.get();
}

void Connection::close()
{
    // The stream is moved out under the lock but destroyed when `closing` leaves scope, after the
    // lock is released, so `cancel` never waits on the stream's teardown.
    std::unique_ptr<juce::WebInputStream> closing;
    {
        const std::lock_guard<std::mutex> guard (lock);
        closing = std::move (current);
    }
}

bool Connection::open (const juce::String& url, const juce::String& extraHeaders, Got& got)
{
    if (cancelled)
    {
        got.error = cancelledText;
        return false;
    }

    juce::WebInputStream* opened = nullptr;
    {
        const std::lock_guard<std::mutex> guard (lock);
        current = std::make_unique<juce::WebInputStream> (juce::URL (routeOf (url)), false);
        // No redirects are followed, so a 3xx answer keeps its own status and is refused below as
        // not 200.
        current->withConnectionTimeout (connectTimeoutMs).withNumRedirectsToFollow (0);
        if (extraHeaders.isNotEmpty())
            current->withExtraHeaders (extraHeaders);
        if (cancelled)
            current->cancel();
        opened = current.get();
    }

    // Connecting blocks; `cancel` may end it from the message thread meanwhile.
    if (! opened->connect (nullptr))
    {
        got.status = 0;
        got.error = cancelled ? cancelledText : noAnswerText;
        close();
        return false;
    }

    got.status = opened->getStatusCode();
    // A cancel takes precedence, then a stream error, then any status but 200; a 404, for example,
    // gives "the update server answered 404".
    if (cancelled)
        got.error = cancelledText;
    else if (opened->isError())
        got.error = noAnswerText;
    else if (got.status != 200)
        got.error = "the update server answered " + juce::String (got.status);
    if (got.error.isNotEmpty())
    {
        close();
        return false;
    }
    return true;
}

Connection::Got Connection::get (const juce::String& url, size_t maxBytes)
{
    Got got;
    if (! open (url, "Cache-Control: no-cache\r\n", got))
        return got;

    auto* in = stream();
    juce::HeapBlock<char> buffer (smallRead);
    while (! cancelled && in != nullptr && ! in->isExhausted())
    {
        const auto count = in->read (buffer, smallRead);
        if (count <= 0)
            break;
        got.body.append (buffer, static_cast<size_t> (count));
        // The limit is checked after appending, so the body can pass `maxBytes` by up to one
        // piece. With a limit of 20000, two reads of 16384 stop at 32768 with the error, and the
        // partial body is still returned.
        if (got.body.getSize() > maxBytes)
        {
            got.error = "the reply was too large";
            break;
        }
    }
    close();
    if (cancelled)
        got.error = cancelledText;
    return got;
}

Connection::Got Connection::download (const juce::String& url, const juce::File& file, juce::int64 expectedSize,
                                      const std::function<bool (juce::int64)>& progress)
{
    Got got;
    if (! open (url, {}, got))
        return got;

    // FileOutputStream writes at the end of an existing file, so the old file is deleted to make
    // this a replacement.
    file.deleteFile();
    juce::FileOutputStream out (file, smallRead);
    if (! out.openedOk())
    {
        close();
        got.error = "could not write to " + file.getParentDirectory().getFullPathName();
        return got;
    }

    auto* in = stream();
    juce::HeapBlock<char> buffer (largeRead);
    juce::int64 total = 0;
    while (! cancelled && in != nullptr && ! in->isExhausted())
    {
        const auto count = in->read (buffer, largeRead);
        if (count <= 0)
            break;
        total += count;
        if (total > expectedSize)
        {
            got.error = "the download is larger than the update list says";
            break;
        }
        if (! out.write (buffer, static_cast<size_t> (count)))
        {
            got.error = "could not write the download (is the disk full?)";
            break;
        }
        // A refusal from the callback sets the same flag as `cancel`, which ends this loop and
        // fails any later request on this object.
        if (progress && ! progress (total))
            cancelled = true;
    }
    out.flush();
    close();

    if (cancelled)
        got.error = cancelledText;
    else if (got.error.isEmpty() && total != expectedSize)
        got.error = "the download stopped part way (" + juce::String (total) + " of " + juce::String (expectedSize) + " bytes)";
    return got;
}

} // namespace orvelworks::update
