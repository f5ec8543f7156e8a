#pragma once

#include <juce_core/juce_core.h>

/** Hands a web address or a folder to the desktop to open (the default browser, the file
    browser). Never waits for the program it starts and never goes through a shell, so a file name
    with quotes or spaces is only ever a file name. On Linux that program is `xdg-open`; where it is
    missing the answer says so in words a user can act on. */
class SystemOpener
{
public:
    static juce::Result openUrl (const juce::String& url);
    static juce::Result openFolder (const juce::File& folder);

    /** Hands a downloaded, verified installer to the system: macOS's installer opens it; on Linux
        its folder opens in the file browser (we never run a download ourselves). */
    static juce::Result launchInstaller (const juce::File& installer);

    /** The program the desktop opens things with here, found on the PATH; empty when there is none. */
    static juce::File opener();
};
