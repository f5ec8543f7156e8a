#pragma once

#include <juce_core/juce_core.h>

/** What an update list calls this system: the key of its installers, the system's name as the
    update card says it, and whether opening an installer starts it or only shows where it is. */
struct PlatformInfo
{
#if JUCE_MAC
    static constexpr const char* updateKey = "mac-universal";
    static constexpr const char* systemName = "macOS";
    static constexpr bool opensInstaller = true;
#elif JUCE_WINDOWS
    static constexpr const char* updateKey = "windows-x64";
    static constexpr const char* systemName = "Windows";
    static constexpr bool opensInstaller = true;
#else
    static constexpr const char* updateKey = "linux-x86_64";
    static constexpr const char* systemName = "Linux";
    // Linux: the installer's folder opens and the user installs it; we never run a download.
    static constexpr bool opensInstaller = false;
#endif
};
