#pragma once

#include "tools/render/OfflineRenderer.h"

#include <juce_core/juce_core.h>

#include <vector>

/** One row per input of a batch, as CSV or as JSON: its status, the reason for a skip or a
    failure, the input's and the output's paths (relative to the input and output folders) and
    durations, the voice's offset in the output, and the CPU seconds it took. */
struct BatchReport
{
    struct Row
    {
        juce::String input, output;
        OfflineRenderer::Outcome outcome;
    };

    /** The report's text, by the file's extension (.json, otherwise CSV). */
    static juce::String format (const std::vector<Row>& rows, const juce::File& file);

    static juce::String asCsv (const std::vector<Row>& rows);
    static juce::String asJson (const std::vector<Row>& rows);

    static const char* statusName (OfflineRenderer::Outcome::Status status) noexcept;
};
