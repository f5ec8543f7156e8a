/*
 * Opens web addresses, folders and installers through the desktop. On Linux and BSD it finds
 * xdg-open on the PATH and starts it through a double fork and execv, so no shell parses the
 * argument and nothing waits for the opener. Elsewhere JUCE's own launchers or macOS's open
 * command do the work. Each failure comes back as a Result naming what to open by hand.
 */
#include "platform/SystemOpener.h"

#if JUCE_LINUX || JUCE_BSD
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace
{
#if JUCE_LINUX || JUCE_BSD
    constexpr const char* openerName = "xdg-open";

    /** Starts `program argument` detached from us: the child forks once more and exits, so the
        opener is adopted by init and we reap the short-lived middle process at once. */
    bool startDetached (const juce::File& program, const juce::String& argument)
    {
        // The strings are built before fork because, in the child of a threaded process, only
        // async-signal-safe calls such as setsid, fork, execv and _exit are sound.
        const auto path = program.getFullPathName().toStdString();
        const auto arg = argument.toStdString();

        const auto child = fork();
        if (child < 0)
            return false;
        if (child == 0)
        {
            // A new session detaches the opener from our terminal and process group.
            setsid();
            if (fork() == 0)
            {
                const char* argv[] = { path.c_str(), arg.c_str(), nullptr };
                execv (path.c_str(), const_cast<char* const*> (argv));
                // _exit rather than exit, so the copy runs none of our atexit handlers or static
                // destructors.
                _exit (127);
            }
            _exit (0);
        }

        int status = 0;
        // Reaps the middle process and retries when a signal interrupts the wait. Success means
        // that process exited with 0, not that the opener itself started.
        while (waitpid (child, &status, 0) < 0 && errno == EINTR) {}
        return WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }

    juce::Result open (const juce::String& what, const juce::String& description)
    {
        const auto program = SystemOpener::opener();
        if (program == juce::File())
            return juce::Result::fail ("There is no program here to open " + description + " with (xdg-open was not found). "
                                       "Open it yourself: " + what);
        if (! startDetached (program, what))
            return juce::Result::fail ("Could not start xdg-open to open " + description + ". Open it yourself: " + what);
        return juce::Result::ok();
    }
#endif
}

juce::File SystemOpener::opener()
{
#if JUCE_LINUX || JUCE_BSD
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");
    for (const auto& folder : juce::StringArray::fromTokens (path, ":", ""))
    {
        // Relative and empty entries are skipped, so the working directory never chooses the
        // program.
        if (! juce::File::isAbsolutePath (folder))
            continue;
        const auto candidate = juce::File (folder).getChildFile (openerName);
        if (candidate.existsAsFile() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }
#endif
    return {};
}

juce::Result SystemOpener::openUrl (const juce::String& url)
{
#if JUCE_LINUX || JUCE_BSD
    return open (url, "the web page");
#else
    return juce::URL (url).launchInDefaultBrowser() ? juce::Result::ok()
                                                    : juce::Result::fail ("Could not open the web page. Open it yourself: " + url);
#endif
}

juce::Result SystemOpener::openFolder (const juce::File& folder)
{
#if JUCE_LINUX || JUCE_BSD
    return open (folder.getFullPathName(), "the folder");
#else
    return folder.startAsProcess() ? juce::Result::ok()
                                   : juce::Result::fail ("Could not open the folder. Open it yourself: " + folder.getFullPathName());
#endif
}

juce::Result SystemOpener::launchInstaller (const juce::File& installer)
{
#if JUCE_MAC
    juce::ChildProcess process;
    // open -b with the Installer's bundle ID hands the package to it; start does not wait for it
    // to finish.
    if (! process.start (juce::StringArray { "/usr/bin/open", "-b", "com.apple.installer", installer.getFullPathName() }, 0))
        return juce::Result::fail ("macOS would not open the installer");
    return juce::Result::ok();
#else
    return openFolder (installer.getParentDirectory());
#endif
}
