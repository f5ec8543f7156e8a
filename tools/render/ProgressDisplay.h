#pragma once

#include "tools/render/OfflineRenderer.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdio>
#include <mutex>

/** What the renderer tells the person or the log watching it, on stderr. On a terminal, a bar
    that redraws itself (files done of all, the current file, the time left); elsewhere, one line
    per finished file, which a log keeps; quiet, only warnings and failures. Safe to call from the
    workers. */
class ProgressDisplay
{
public:
    enum class Style
    {
        bar,
        lines,
        quiet
    };

    static Style styleFor (bool quiet, bool terminal) noexcept { return quiet ? Style::quiet : terminal ? Style::bar : Style::lines; }

    ProgressDisplay (Style style, int totalFiles, std::FILE* stream = stderr);

    /** A file is under way. */
    void started (const juce::String& name);

    /** How far a file is, 0 .. 1 (shown in the bar of a single render). */
    void advanced (const juce::String& name, double fraction);

    /** A file is done: one line for a log, a step of the bar on a terminal. */
    void finished (const juce::String& name, const juce::String& outputName, const OfflineRenderer::Outcome& outcome);

    /** A sentence that always shows (a warning), above the bar on a terminal. */
    void say (const juce::String& sentence);

    /** Takes the bar off the terminal. */
    void close();

    /** The line a finished file gets. */
    static juce::String describe (const juce::String& name, const juce::String& outputName, const OfflineRenderer::Outcome& outcome);

private:
    void drawBar (const juce::String& name, double fraction);
    void clearBar();

    const Style style;
    const int total;
    std::FILE* const out;
    std::mutex lock;
    int done = 0;
    juce::String current;  // the file last started
    bool barShown = false;
    int lastPercent = -1;
    const std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
};
