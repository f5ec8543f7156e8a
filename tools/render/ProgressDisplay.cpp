/*
 * Prints the batch's progress to one stream in one of three styles: a line per finished file,
 * failures only, or a bar redrawn in place on one terminal line. Workers on any thread call
 * started, advanced and finished for each file, and say for warnings. One mutex serialises every
 * write and guards the count, the current name and the bar flag. close should come last, so the
 * terminal is left on a clean line.
 */
#include "tools/render/ProgressDisplay.h"

#include <algorithm>
#include <cmath>

namespace
{
    using Status = OfflineRenderer::Outcome::Status;

    juce::String clock (double seconds)
    {
        // Rounded up to whole seconds, so 125.2 s shows as "2:06".
        const auto whole = static_cast<int> (std::ceil (seconds));
        return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
    }

    // The end of a long name, which tells files apart better than its start.
    juce::String shortened (const juce::String& name, int most)
    {
        // With most 40, a 50-character name becomes "..." and its last 37 characters.
        return name.length() <= most ? name : "..." + name.substring (name.length() - (most - 3));
    }
} // namespace

ProgressDisplay::ProgressDisplay (Style s, int totalFiles, std::FILE* stream) : style (s), total (totalFiles), out (stream) {}

juce::String ProgressDisplay::describe (const juce::String& name, const juce::String& outputName, const OfflineRenderer::Outcome& o)
{
    switch (o.status)
    {
        case Status::rendered:
            return "rendered " + name + " -> " + outputName + " (" + juce::String (o.inputSeconds, 2) + " s in, "
                 + juce::String (o.outputSeconds, 2) + " s out, voice at " + juce::String (o.voiceOffsetSeconds, 3) + " s, "
                 + juce::String (o.cpuSeconds, 2) + " CPU s)";
        case Status::skipped:
            return "skipped " + name + ": " + o.reason;
        case Status::failed:
            break;
    }
    return "failed " + name + ": " + o.reason;
}

void ProgressDisplay::clearBar()
{
    if (barShown)
        std::fprintf (out, "\r\x1b[K");
    barShown = false;
}

void ProgressDisplay::drawBar (const juce::String& name, double fraction)
{
    constexpr int width = 24;
    const auto filesDone = static_cast<double> (done) + std::clamp (fraction, 0.0, 1.0);
    const auto share = total > 0 ? filesDone / total : 1.0;
    // With 4 files, 1 done and the current one half done, share is 1.5 / 4 = 0.375, which fills 9
    // of 24 cells.
    const auto filled = static_cast<int> (share * width);

    juce::String line ("\r[");
    line << juce::String::repeatedString ("#", filled) << juce::String::repeatedString ("-", width - filled) << "] ";
    if (total > 1)
        line << done << "/" << total << "  ";
    else
        line << static_cast<int> (share * 100.0) << " %  ";
    line << shortened (name, 40);

    const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
    // 30 s spent on 1.5 of 4 files gives 30 × 2.5 / 1.5 = 50 s, shown as "0:50". Nothing is shown
    // before any progress or at the end.
    if (filesDone > 0.0 && share < 1.0)
        line << "  " << clock (elapsed * (total - filesDone) / filesDone) << " left";

    std::fprintf (out, "%s\x1b[K", line.toRawUTF8());
    std::fflush (out);
    barShown = true;
}

void ProgressDisplay::started (const juce::String& name)
{
    if (style != Style::bar)
        return;
    const std::lock_guard guard (lock);
    current = name;
    drawBar (current, 0.0);
}

void ProgressDisplay::advanced (const juce::String& name, double fraction)
{
    // Only a single-file bar moves within a file; a batch bar moves as files finish.
    if (style != Style::bar || total > 1)
        return;
    const std::lock_guard guard (lock);
    const auto percent = static_cast<int> (fraction * 100.0);
    // The bar is redrawn only when the whole percentage changes.
    if (percent != lastPercent)
    {
        lastPercent = percent;
        drawBar (name, fraction);
    }
}

void ProgressDisplay::finished (const juce::String& name, const juce::String& outputName, const OfflineRenderer::Outcome& outcome)
{
    // Quiet, a failure still shows as it happens (as a warning does); the exit status says the rest.
    if (style == Style::quiet && outcome.status != Status::failed)
        return;

    const std::lock_guard guard (lock);
    ++done;
    if (style == Style::quiet)
    {
        std::fprintf (out, "%s\n", describe (name, outputName, outcome).toRawUTF8());
        std::fflush (out);
        return;
    }
    if (style == Style::lines)
    {
        std::fprintf (out, "%s\n", describe (name, outputName, outcome).toRawUTF8());
        std::fflush (out);
        return;
    }

    // A failure stays in view above the bar; the rest are counted in it.
    if (outcome.status == Status::failed)
    {
        clearBar();
        std::fprintf (out, "%s\n", describe (name, outputName, outcome).toRawUTF8());
    }
    // Redrawn at 0 for the last started file, with done now counting this one.
    drawBar (current, 0.0);
}

void ProgressDisplay::say (const juce::String& sentence)
{
    const std::lock_guard guard (lock);
    // The bar is cleared so the sentence does not land inside its line, then drawn again below it.
    const auto wasShown = barShown;
    clearBar();
    std::fprintf (out, "%s\n", sentence.toRawUTF8());
    std::fflush (out);
    if (wasShown)
        drawBar (current, 0.0);
}

void ProgressDisplay::close()
{
    const std::lock_guard guard (lock);
    clearBar();
    std::fflush (out);
}
