#pragma once

// The plug-in message thread of the framework's LV2 wrapper, in place of the framework's own: this
// folder comes first on that one source's include path (cmake/PluginFormats.cmake). The framework's
// thread looks at its queue every millisecond whether or not anything was posted, a thousand
// wake-ups a second for as long as the plug-in is loaded, which cost a host about a tenth of what
// one instance costs. This one sleeps in the event loop's poll() until a message is posted (timers
// post theirs) or a window has an event, as the framework's application loop does. Stopping it
// writes to a pipe of its own that the loop also watches: once the message manager has been told
// to stop, it refuses posted messages, so a message could not wake it. The interface is the
// framework's, which the wrapper uses as it is.

#if JUCE_LINUX || JUCE_BSD

#include <fcntl.h>
#include <unistd.h>

namespace juce
{

bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);

/** @internal */
class MessageThread : public Thread
{
public:
    MessageThread() : Thread ("JUCE Plugin Message Thread")
    {
        if (pipe2 (wake, O_CLOEXEC | O_NONBLOCK) != 0)
            wake[0] = wake[1] = -1;
        start();
    }

    ~MessageThread() override
    {
        stop();
        MessageManager::getInstance()->stopDispatchLoop();
        for (const auto fd : wake)
            if (fd >= 0)
                close (fd);
    }

    void start()
    {
        startThread (Priority::high);

        // The message manager and the window system belong to the thread once this returns.
        threadInitialised.wait (10000);
    }

    void stop()
    {
        signalThreadShouldExit();

        // Wakes the loop from its wait, so that it sees it should end.
        if (wake[1] >= 0)
            [[maybe_unused]] const auto written = write (wake[1], "x", 1);
        stopThread (-1);
    }

    bool isRunning() const noexcept { return isThreadRunning(); }

    void run() override
    {
        MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        XWindowSystem::getInstance();

        if (wake[0] < 0)
        {
            // No pipe to wake it: the framework's way, a look every millisecond.
            threadInitialised.signal();
            while (! threadShouldExit())
                if (! dispatchNextMessageOnSystemQueue (true))
                    Thread::sleep (1);
            return;
        }

        LinuxEventLoop::registerFdCallback (wake[0], [] (int fd)
        {
            char drained[64];
            while (read (fd, drained, sizeof (drained)) > 0) {}
        });
        threadInitialised.signal();

        while (! threadShouldExit())
            dispatchNextMessageOnSystemQueue (false);

        LinuxEventLoop::unregisterFdCallback (wake[0]);
    }

private:
    WaitableEvent threadInitialised;
    int wake[2] { -1, -1 };
    JUCE_DECLARE_NON_MOVEABLE (MessageThread)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageThread)
};

/** @internal The host's idle calls run the messages while it shows the editor. */
class HostDrivenEventLoop
{
public:
    HostDrivenEventLoop()
    {
        messageThread->stop();
        MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

    void processPendingEvents()
    {
        MessageManager::getInstance()->setCurrentThreadAsMessageThread();

        for (;;)
            if (! dispatchNextMessageOnSystemQueue (true))
                return;
    }

    ~HostDrivenEventLoop() { messageThread->start(); }

private:
    SharedResourcePointer<MessageThread> messageThread;
};

} // namespace juce

#endif
