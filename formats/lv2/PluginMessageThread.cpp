// The window system's declarations come only with the X headers, which this file alone includes.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "formats/lv2/PluginMessageThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <fcntl.h>
#include <unistd.h>

namespace juce
{
// The framework's own step of its message loop (its Linux messaging), which its plug-in wrappers
// call the same way.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace wrtx::lv2
{

PluginMessageThread::PluginMessageThread() : juce::Thread ("Plug-in message thread")
{
    if (pipe2 (wake, O_CLOEXEC | O_NONBLOCK) != 0)
        wake[0] = wake[1] = -1;
    start();
}

PluginMessageThread::~PluginMessageThread()
{
    stop();
    // The last instance is going: the framework shuts down next, on this thread, and what it
    // deletes then (timers among it) belongs to the message thread, which this thread now is.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    juce::MessageManager::getInstance()->stopDispatchLoop();
    for (const auto fd : wake)
        if (fd >= 0)
            close (fd);
}

void PluginMessageThread::start()
{
    startThread (Priority::high);
    threadInitialised.wait (10000);
}

void PluginMessageThread::stop()
{
    signalThreadShouldExit();

    // Wakes the loop from its wait, so that it sees it should end.
    if (wake[1] >= 0)
        [[maybe_unused]] const auto written = write (wake[1], "x", 1);
    stopThread (-1);
}

void PluginMessageThread::run()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    juce::XWindowSystem::getInstance();

    if (wake[0] < 0)
    {
        // No pipe to wake it: a look every millisecond, the framework's way.
        threadInitialised.signal();
        while (! threadShouldExit())
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        return;
    }

    juce::LinuxEventLoop::registerFdCallback (wake[0], [] (int fd)
    {
        char drained[64];
        while (read (fd, drained, sizeof (drained)) > 0) {}
    });
    threadInitialised.signal();

    while (! threadShouldExit())
        juce::dispatchNextMessageOnSystemQueue (false);

    juce::LinuxEventLoop::unregisterFdCallback (wake[0]);
}

HostDrivenEventLoop::HostDrivenEventLoop()
{
    messageThread->stop();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

HostDrivenEventLoop::~HostDrivenEventLoop()
{
    messageThread->start();
}

void HostDrivenEventLoop::processPendingEvents()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}
}

} // namespace wrtx::lv2
