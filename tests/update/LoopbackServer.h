/*
 * A test HTTP server on a loopback port the system picks: a background thread accepts one
 * connection at a time, reads the request head, looks up the reply registered for its path, and
 * writes it, counting every request per path. serve and requestsFor share the reply and count maps
 * with that thread under one mutex, so tests can register replies while it runs. Destruction
 * signals the thread and closes the listener before stopping it, so a pending wait for a
 * connection can return.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <mutex>

namespace wrtx::testing
{

/** A small HTTP server on 127.0.0.1 for the update checker's tests: each path answers with a
    status, a body and extra headers, optionally after a delay, slowly, or never. */
class LoopbackServer : private juce::Thread
{
public:
    struct Reply
    {
        int status = 200;
        juce::MemoryBlock body;
        juce::String headers;   // extra header lines, each ending in "\r\n"
        int delayMs = 0;        // before the status line
        int bytesPerPause = 0;  // > 0: the body in pieces of this size, 20 ms apart
        bool never = false;     // accept, then say nothing until stopped
    };

    LoopbackServer() : juce::Thread ("loopback server")
    {
        // Port 0 lets the system choose a free port, and base() reads it back through
        // getBoundPort.
        listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~LoopbackServer() override
    {
        signalThreadShouldExit();
        listener.close();
        stopThread (5000);
    }

    /** "http://127.0.0.1:port" */
    juce::String base() const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()); }

    void serve (const juce::String& path, Reply reply)
    {
        const std::lock_guard<std::mutex> guard (lock);
        replies[path] = std::move (reply);
    }

    int requestsFor (const juce::String& path) const
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto found = counts.find (path);
        return found == counts.end() ? 0 : found->second;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client == nullptr)
                continue;
            answer (*client);
        }
    }

    void answer (juce::StreamingSocket& client)
    {
        juce::String request;
        char c = 0;
        // Reads one byte at a time until the blank line that ends the headers; a request body is
        // never read, and a client that stays silent for 2 s ends the loop.
        while (! request.endsWith ("\r\n\r\n") && ! threadShouldExit() && client.waitUntilReady (true, 2000) == 1 && client.read (&c, 1, true) == 1)
            request += juce::String::charToString (static_cast<juce::juce_wchar> (static_cast<unsigned char> (c)));
        // From "GET /a HTTP/1.1" this takes the text between the first two spaces, "/a", as the
        // key.
        const auto path = request.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);

        const auto reply = [&]
        {
            const std::lock_guard<std::mutex> guard (lock);
            // The count rises before the lookup, so paths answered with 404 are counted too.
            ++counts[path];
            const auto found = replies.find (path);
            if (found != replies.end())
                return found->second;  // copied by construction: the framework's copy-assignment of an empty block is undefined
            Reply missing;
            missing.status = 404;
            return missing;
        }();

        if (reply.never)
        {
            // The connection stays open and holds the only serving thread until shutdown, so later
            // connections wait.
            while (! threadShouldExit())
                juce::Thread::sleep (10);
            return;
        }
        for (int waited = 0; waited < reply.delayMs && ! threadShouldExit(); waited += 10)
            juce::Thread::sleep (10);

        // Content-Length is always the whole body, even when it is paced.
        const auto head = "HTTP/1.1 " + juce::String (reply.status) + " Reply\r\nContent-Length: " + juce::String (reply.body.getSize())
                          + "\r\nConnection: close\r\n" + reply.headers + "\r\n";
        client.write (head.toRawUTF8(), static_cast<int> (head.getNumBytesAsUTF8()));
        const auto* bytes = static_cast<const char*> (reply.body.getData());
        const auto size = static_cast<int> (reply.body.getSize());
        // Without pacing the body goes in one write; the max with 1 keeps the step positive, and
        // for an empty body the loop never runs.
        const auto piece = reply.bytesPerPause > 0 ? reply.bytesPerPause : std::max (size, 1);
        for (int sent = 0; sent < size && ! threadShouldExit(); sent += piece)
        {
            if (client.write (bytes + sent, std::min (piece, size - sent)) < 0)
                break;
            if (reply.bytesPerPause > 0)
                juce::Thread::sleep (20);
        }
    }

    juce::StreamingSocket listener;
    mutable std::mutex lock;
    std::map<juce::String, Reply> replies;
    std::map<juce::String, int> counts;
};

} // namespace wrtx::testing
