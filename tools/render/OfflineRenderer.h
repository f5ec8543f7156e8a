#pragma once

#include "tools/render/EffectSettings.h"
#include "tools/render/RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** Renders audio files through the plug-in's processor the way a host bounces offline: aligned
    to the reported latency, after the lead-in, with the tail by its rule, into a WAV of 24-bit
    samples (32-bit float for a float input) that records what made it.

    One renderer belongs to one thread. It keeps its processor prepared from file to file while
    the rate and the channel count stay the same, preparing it again in between, which makes it
    sound exactly like a new one. */
class OfflineRenderer
{
public:
    using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;
    using ProgressCallback = std::function<void (double fractionDone)>;
    using WarningCallback = std::function<void (const juce::String& sentence)>;

    OfflineRenderer (ProcessorFactory factory, const EffectSettings& settings, const RenderOptions& options);
    ~OfflineRenderer();

    struct Outcome
    {
        enum class Status
        {
            rendered,
            skipped,   // the output was made from the same input with the same settings already
            failed
        };
        Status status = Status::failed;
        juce::String reason;            // one sentence: why it failed or was skipped, or the warning a render gave
        double inputSeconds = -1.0;     // negative where unknown
        double outputSeconds = -1.0;
        double voiceOffsetSeconds = -1.0;
        double cpuSeconds = 0.0;
    };

    /** Renders `input` into `output`. With `skipDone`, an output whose recorded settings and input
        match is left as it is. On failure nothing of the output is made. A render that goes ahead
        despite a fault in its input tells `warn` in one sentence (before it starts; a file left as
        it is says nothing), and keeps the sentence as its reason. */
    Outcome render (const juce::File& input, const juce::File& output, bool skipDone = false, const ProgressCallback& progress = {},
                    const WarningCallback& warn = {});

    /** The lead-in for a rate and latency at these settings, in samples. */
    juce::int64 leadInSamples (double sampleRate, int latency) const;

private:
    bool prepareProcessor (double sampleRate, int channels, juce::String& error);

    ProcessorFactory createProcessor;
    const EffectSettings& settings;
    const RenderOptions options;

    std::unique_ptr<juce::AudioProcessor> processor;
    double preparedRate = 0.0;
    int preparedChannels = 0;
};
