#pragma once

#include <juce_events/juce_events.h>

namespace wrtx::lv2
{

/** The message thread of the plug-in's instances while no host drives them: the framework's
    message loop (timers, posted messages, window events) on a thread of our own, shared by every
    instance in the process (a juce::SharedResourcePointer).

    It sleeps in the event loop's poll() until a message is posted (timers post theirs) or a window
    has an event, as the framework's application loop does; a loop that looked at its queue every
    millisecond would cost a host about a tenth of what one instance costs. Stopping writes to a
    pipe of its own that the loop also watches: once the message manager has been told to stop, it
    refuses posted messages, so a message could not wake it. */
class PluginMessageThread final : public juce::Thread
{
public:
    PluginMessageThread();
    ~PluginMessageThread() override;

    /** Starts the loop; the message manager and the window system belong to the thread once this
        returns. */
    void start();

    /** Ends the loop and waits for the thread. */
    void stop();

    void run() override;

private:
    juce::WaitableEvent threadInitialised;
    int wake[2] { -1, -1 };

    JUCE_DECLARE_NON_COPYABLE (PluginMessageThread)
};

/** While a host shows the editor, the host's UI thread is the message thread and its idle calls
    run the messages: the plug-in's own thread stops for as long as one of these lives. */
class HostDrivenEventLoop final
{
public:
    HostDrivenEventLoop();
    ~HostDrivenEventLoop();

    /** Runs every message waiting, on the calling thread (the host's UI thread). */
    void processPendingEvents();

private:
    juce::SharedResourcePointer<PluginMessageThread> messageThread;

    JUCE_DECLARE_NON_COPYABLE (HostDrivenEventLoop)
};

} // namespace wrtx::lv2
