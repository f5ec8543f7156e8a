/*
 * Renders every item of a plan on a pool of threads and builds one report row per item, then makes
 * the closing summary from the counts. Threads take indices from a shared atomic counter, so each
 * item is handled by exactly one thread and written into its own preallocated row without locking.
 * Each thread owns a renderer, while all threads share the progress display and the factory.
 */
#include "tools/render/BatchRunner.h"

#include "tools/render/OutputFolder.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
    using Status = OfflineRenderer::Outcome::Status;

    juce::String outputName (const BatchPlan::Item& item)
    {
        // An item planned without an output gets an empty output path. Otherwise the last
        // extension is replaced, so "a/take.1.aif" gives "a/take.1.wav".
        if (item.output == juce::File())
            return {};
        return item.relativePath.upToLastOccurrenceOf (".", false, false) + ".wav";
    }
} // namespace

BatchRunner::Result BatchRunner::run (const BatchPlan& plan, const EffectSettings& settings, const RenderOptions& options, int jobs,
                                      bool force, ProgressDisplay& progress, const OfflineRenderer::ProcessorFactory& factory)
{
    Result result;
    // The rows are sized up front so each worker fills its slot by index, and the rows keep the
    // plan's order however the threads finish.
    result.rows.resize (plan.items.size());
    std::atomic<size_t> next { 0 };

    const auto work = [&]
    {
        OfflineRenderer renderer (factory, settings, options);
        for (auto index = next++; index < plan.items.size(); index = next++)
        {
            const auto& item = plan.items[index];
            auto& row = result.rows[index];
            row.input = item.relativePath;
            row.output = outputName (item);
            progress.started (item.relativePath);

            // A problem found while planning, or an output folder that cannot be made, is recorded
            // as the reason without calling the renderer.
            if (item.problem.isNotEmpty())
            {
                row.outcome.reason = item.problem;
            }
            else if (! makeOutputFolder (item.output.getParentDirectory()))
            {
                row.outcome.reason = "The folder of the output file \"" + item.output.getFullPathName() + "\" cannot be made.";
            }
            else
            {
                // Passing !force lets the renderer skip an output it already made from this input
                // with these settings. No progress callback is given, and warnings reach the
                // display prefixed "Warning: ".
                row.outcome = renderer.render (item.input, item.output, ! force, {},
                                               [&progress] (const juce::String& sentence) { progress.say ("Warning: " + sentence); });
            }
            progress.finished (row.input, row.output, row.outcome);
        }
    };

    // Uses at least one worker and no more than there are items, so 8 jobs over 3 items gives 3
    // workers and 0 jobs gives 1. The calling thread is one of the workers.
    const auto workers = std::clamp (jobs, 1, std::max (1, static_cast<int> (plan.items.size())));
    std::vector<std::thread> threads;
    for (int i = 1; i < workers; ++i)
        threads.emplace_back (work);
    work();
    for (auto& thread : threads)
        thread.join();

    // Counted after every join, so no worker is still writing a row.
    for (const auto& row : result.rows)
    {
        result.rendered += row.outcome.status == Status::rendered ? 1 : 0;
        result.skipped += row.outcome.status == Status::skipped ? 1 : 0;
        result.failed += row.outcome.status == Status::failed ? 1 : 0;
    }
    return result;
}

juce::String BatchRunner::summary (const Result& result, const BatchPlan& plan, int shardIndex, int shardCount, double seconds)
{
    juce::String text;
    text << "Rendered " << result.rendered << ", skipped " << result.skipped << ", failed " << result.failed << " of "
         << static_cast<int> (result.rows.size()) << (result.rows.size() == 1 ? " file" : " files");
    if (shardCount > 1)
        text << " (shard " << shardIndex << " of " << shardCount << " of " << plan.totalBeforeShard << " files)";
    text << " in " << juce::String (seconds, 1) << " s.\n";

    if (result.skipped > 0)
        text << "Skipped: already rendered from the same input with the same settings (--force renders them again).\n";

    juce::String warnings;
    // A rendered row's reason holds its warning, so only rendered rows with a reason are listed
    // here.
    for (const auto& row : result.rows)
        if (row.outcome.status == Status::rendered && row.outcome.reason.isNotEmpty())
            warnings << "  " << row.input << ": " << row.outcome.reason << "\n";
    if (warnings.isNotEmpty())
        text << "Rendered with a warning:\n" << warnings;

    if (result.failed > 0)
    {
        text << "Failed:\n";
        for (const auto& row : result.rows)
            if (row.outcome.status == Status::failed)
                text << "  " << row.input << ": " << row.outcome.reason << "\n";
    }
    return text;
}
