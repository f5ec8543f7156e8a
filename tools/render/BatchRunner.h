#pragma once

#include "tools/render/BatchPlan.h"
#include "tools/render/BatchReport.h"
#include "tools/render/OfflineRenderer.h"
#include "tools/render/ProgressDisplay.h"

#include <vector>

/** Runs a batch on worker threads, each with a renderer of its own that keeps its processor
    prepared from file to file. A file that fails is recorded and the batch goes on. */
struct BatchRunner
{
    struct Result
    {
        std::vector<BatchReport::Row> rows;  // one per planned input, in the plan's order
        int rendered = 0, skipped = 0, failed = 0;
    };

    static Result run (const BatchPlan& plan, const EffectSettings& settings, const RenderOptions& options, int jobs, bool force,
                       ProgressDisplay& progress, const OfflineRenderer::ProcessorFactory& factory);

    /** The lines that close a batch on stderr: the counts, then each file rendered with a warning
        and each failure, with its sentence. */
    static juce::String summary (const Result& result, const BatchPlan& plan, int shardIndex, int shardCount, double seconds);
};
