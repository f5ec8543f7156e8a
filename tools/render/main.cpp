// wraithtone-render: voice files through the effect, one file or a whole batch (--help says how).

#include "plugin/PluginProcessor.h"
#include "product/Product.h"
#include "tools/render/BatchPlan.h"
#include "tools/render/BatchReport.h"
#include "tools/render/BatchRunner.h"
#include "tools/render/EffectSettings.h"
#include "tools/render/OfflineRenderer.h"
#include "tools/render/OutputTarget.h"
#include "tools/render/ProgressDisplay.h"
#include "tools/render/Provenance.h"
#include "tools/render/RenderCommand.h"
#include "tools/render/TemporaryFiles.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace
{
    // Prints the sentence on stderr and returns 1, the status for every failure after parsing; a
    // command line that cannot be parsed returns 2 instead.
    int failWith (const juce::String& sentence)
    {
        std::fprintf (stderr, "%s\n", sentence.toRawUTF8());
        return 1;
    }

    // Passed as the factory to OfflineRenderer and BatchRunner, which decide when to call it.
    std::unique_ptr<juce::AudioProcessor> newProcessor()
    {
        return std::make_unique<WRTXProcessor>();
    }

    // Prints the settings text that Provenance finds in a rendered file. A missing file and a file
    // without such text are reported as different errors, both with status 1.
    int showSettings (const juce::File& file)
    {
        if (! file.existsAsFile())
            return failWith ("The file \"" + file.getFullPathName() + "\" does not exist.");
        const auto text = Provenance::readFrom (file);
        if (! text.has_value())
            return failWith ("The file \"" + file.getFullPathName() + "\" holds no settings of " + WRTXProduct::name
                             + ": it was not rendered by it.");
        std::printf ("%s\n", text->toRawUTF8());
        return 0;
    }

    int renderOne (const RenderCommand& command, const EffectSettings& settings)
    {
        // The style depends on --quiet and on whether stderr is a terminal, so output redirected
        // to a file can be treated differently from a terminal.
        const auto style = ProgressDisplay::styleFor (command.quiet, isatty (STDERR_FILENO) != 0);
        // A total of one item: the single file being rendered.
        ProgressDisplay progress (style, 1);
        const auto name = command.input.getFileName();

        OfflineRenderer renderer (newProcessor, settings, command.options);
        // Progress fractions reach the display under the input's file name, and warnings are
        // passed through the same display.
        const auto outcome = renderer.render (command.input, command.output, false,
                                              [&] (double fraction) { progress.advanced (name, fraction); },
                                              [&] (const juce::String& sentence) { progress.say ("Warning: " + sentence); });
        // The display is closed before anything else is printed, so failure text and the closing
        // line come after the bar and not inside it.
        progress.close();

        if (outcome.status == OfflineRenderer::Outcome::Status::failed)
            return failWith (outcome.reason);

        // The preset is saved only after a render that did not fail, and a failed save still makes
        // the run fail even though the render itself succeeded.
        if (command.options.savePreset != juce::File())
            if (const auto saved = settings.saveAsPreset (command.options.savePreset); saved.failed())
                return failWith (saved.getErrorMessage());

        // The closing line, on a terminal in place of the bar.
        if (! command.quiet)
            std::fprintf (stderr, "%s\n",
                          ProgressDisplay::describe (command.input.getFullPathName(), command.output.getFullPathName(), outcome).toRawUTF8());
        return 0;
    }

    int renderBatch (const RenderCommand& command, const EffectSettings& settings)
    {
        // Timed from before planning, so the seconds in the summary include planning as well as
        // every render.
        const auto began = std::chrono::steady_clock::now();
        juce::String error;
        // An empty optional means no plan could be made, and error then holds the reason.
        const auto plan = BatchPlan::make (command.input, command.output, command.shardIndex, command.shardCount, error, command.root);
        if (! plan.has_value())
            return failWith (error);

        // The report is checked before the first render, so that a long batch does not end in a
        // report that cannot be written.
        const auto wantsReport = command.report != juce::File();
        // prepare() accepts only .csv or .json names and gives back a target whose scratch() file
        // is written first and then commit()ted.
        auto report = wantsReport ? OutputTarget::prepare (command.report, { { ".csv", ".json" }, "a CSV or JSON report" }, {}, error)
                                  : std::nullopt;
        if (wantsReport && ! report.has_value())
            return failWith (error);

        const auto terminal = isatty (STDERR_FILENO) != 0;
        ProgressDisplay progress (ProgressDisplay::styleFor (command.quiet, terminal), static_cast<int> (plan->items.size()));
        // A --jobs value of 0 or less means one worker per hardware thread; hardware_concurrency()
        // may report 0, so the count never drops below 1.
        const auto jobs = command.jobs > 0 ? command.jobs : static_cast<int> (std::max (1u, std::thread::hardware_concurrency()));
        const auto result = BatchRunner::run (*plan, settings, command.options, jobs, command.force, progress, newProcessor);
        progress.close();

        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
        if (! command.quiet)
            std::fprintf (stderr, "%s", BatchRunner::summary (result, *plan, command.shardIndex, command.shardCount, seconds).toRawUTF8());

        if (report.has_value())
        {
            // The report text goes to the scratch file first, and commit() runs only when that
            // write succeeded.
            const auto written = report->scratch().replaceWithText (BatchReport::format (result.rows, command.report), false, false, nullptr);
            if (! written)
                return failWith ("The report \"" + command.report.getFullPathName() + "\" cannot be written.");
            if (const auto committed = report->commit(); committed.failed())
                return failWith (committed.getErrorMessage());
        }

        if (command.options.savePreset != juce::File())
            if (const auto saved = settings.saveAsPreset (command.options.savePreset); saved.failed())
                return failWith (saved.getErrorMessage());

        // Exits with 1 when at least one item failed, even though the report and the preset were
        // still written; otherwise 0.
        return result.failed > 0 ? 1 : 0;
    }
} // namespace

int main (int argc, char* argv[])
{
    // Starts at 1 to leave out the program's own name.
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    // Relative paths are resolved against the working directory at the time of parsing.
    const auto command = RenderCommand::parse (arguments, juce::File::getCurrentWorkingDirectory(), error);

    if (! command.has_value())
    {
        std::fprintf (stderr, "%s\n%s\n", error.toRawUTF8(), RenderCommand::usage().toRawUTF8());
        // Status 2 marks a command line that could not be parsed; the usage text follows the
        // reason.
        return 2;
    }

    using Mode = RenderCommand::Mode;
    // help, version and listPresets answer without initialising JUCE, and showSettings initialises
    // it only for the length of its own block.
    switch (command->mode)
    {
        case Mode::help:
            std::printf ("%s", RenderCommand::help().toRawUTF8());
            return 0;
        case Mode::version:
            std::printf ("wraithtone-render (%s) %s\n", WRTXProduct::name, WRTXProduct::version);
            return 0;
        case Mode::listPresets:
            std::printf ("%s", EffectSettings::presetList().toRawUTF8());
            return 0;
        case Mode::showSettings:
        {
            const juce::ScopedJuceInitialiser_GUI juceRunning;
            return showSettings (command->input);
        }
        case Mode::renderFile:
        case Mode::batch:
            break;
    }

    // The handlers are installed before any temporary file can exist, as TemporaryFiles requires,
    // and only for the two rendering modes.
    TemporaryFiles::removeOnInterruption();
    const juce::ScopedJuceInitialiser_GUI juceRunning;

    EffectSettings settings;
    // resolve() fills settings from the options; when it fails, nothing is rendered.
    if (const auto resolved = EffectSettings::resolve (command->options, settings); resolved.failed())
        return failWith (resolved.getErrorMessage());

    return command->mode == Mode::batch ? renderBatch (*command, settings) : renderOne (*command, settings);
}
