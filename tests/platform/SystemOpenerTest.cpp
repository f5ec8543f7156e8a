/*
 * Checks how SystemOpener finds an opener on PATH and starts it. PathOf points PATH at one folder
 * for its scope and puts the saved PATH back in its destructor. Folder creates a temporary
 * directory and deletes it recursively afterwards. Each test either leaves out or places an
 * executable named xdg-open in that folder, then checks the failure message, the argument handed
 * over and that the call returns without waiting.
 */
#include "platform/SystemOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
    /** PATH set to one folder for the test's length. */
    class PathOf
    {
    public:
        // The old PATH is read before setenv replaces it; the final 1 permits overwriting an
        // existing value.
        explicit PathOf (const juce::File& folder) : saved (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
        {
            ::setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
        }
        ~PathOf() { ::setenv ("PATH", saved.toRawUTF8(), 1); }

    private:
        juce::String saved;
    };

    struct Folder
    {
        Folder() { folder.createDirectory(); }
        ~Folder() { folder.deleteRecursively(); }
        // createTempFile only picks a fresh path, and the constructor then makes it a directory.
        juce::File folder = juce::File::createTempFile ("opener");
    };
}

TEST (SystemOpener, SaysClearlyWhenThereIsNothingToOpenWith)
{
    Folder empty;
    const PathOf path (empty.folder);
    // opener() gives an empty File when no opener is on PATH.
    EXPECT_EQ (SystemOpener::opener(), juce::File());
    const auto result = SystemOpener::openUrl ("https://orvelworks.com/palewick-wraithtone-effect-manual");
    ASSERT_TRUE (result.failed());
    // The error must name the missing tool and repeat the URL that could not be opened.
    EXPECT_TRUE (result.getErrorMessage().contains ("xdg-open was not found")) << result.getErrorMessage();
    EXPECT_TRUE (result.getErrorMessage().contains ("https://orvelworks.com/palewick-wraithtone-effect-manual"));
    EXPECT_TRUE (SystemOpener::openFolder (empty.folder).failed());
}

TEST (SystemOpener, HandsTheOpenerTheNameAsOneArgumentAndDoesNotWaitForIt)
{
    Folder bin;
    const auto record = bin.folder.getChildFile ("opened.txt");
    const auto opener = bin.folder.getChildFile ("xdg-open");
    // An opener that takes its time, then writes what it was given.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\n/bin/sleep 1\nprintf '%s|%s' \"$#\" \"$1\" > '" + record.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));
    // The name holds quotes, a command substitution, a semicolon and an ampersand. If a shell
    // interpreted it, touch would create x in the working directory.
    const auto tricky = bin.folder.getChildFile ("My \"presets\" $(touch x) ; & folder");
    ASSERT_TRUE (tricky.createDirectory());

    const PathOf path (bin.folder);
    EXPECT_EQ (SystemOpener::opener(), opener);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE (SystemOpener::openFolder (tricky).wasOk());
    // The call must return in under 900 ms while the script sleeps for 1 s, which shows it does
    // not wait for the opener.
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::milliseconds (900)) << "returns before the opener is done";

    // The test polls for up to 5 s, 100 times 50 ms, for the script's record.
    for (int i = 0; i < 100 && record.loadFileAsString().isEmpty(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (record.loadFileAsString(), "1|" + tricky.getFullPathName());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("x").existsAsFile()) << "no shell ever saw the name";
}
