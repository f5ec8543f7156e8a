#pragma once

#include "tools/render/RenderRequest.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** Renders a WAV file through a plug-in processor the way a host bounces offline: aligned to the
    reported latency, with the tail rendered until it dies away, written atomically as a WAV of
    24-bit samples, or 32-bit float ones for a float input. */
class OfflineRenderer
{
public:
    using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;
    using ProgressCallback = std::function<void (double fractionDone)>;
    using WarningCallback = std::function<void (const juce::String& sentence)>;

    explicit OfflineRenderer (ProcessorFactory factory);

    /** On failure the result holds one sentence and no output file has been written. A render
        that goes ahead despite a fault in its input tells `warn` in one sentence. */
    juce::Result render (const RenderRequest& request, const ProgressCallback& progress = {},
                         const WarningCallback& warn = {}) const;

    /** Output quieter than this counts as silence when rendering the tail. */
    static constexpr float silenceThreshold = 3.1622776e-5f; // -90 dBFS

    /** How long the output must stay silent before the tail ends. */
    static constexpr double silenceSeconds = 0.5;

private:
    ProcessorFactory createProcessor;
};
