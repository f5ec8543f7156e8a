#include "plugin/PluginProcessor.h"
#include "tools/render/OfflineRenderer.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <unistd.h>

namespace
{
    void showProgress (double fraction)
    {
        static int shown = -1;
        const auto percent = static_cast<int> (fraction * 100.0);
        if (percent != shown)
        {
            shown = percent;
            std::fprintf (stderr, "\rRendering %3d %%", percent);
            std::fflush (stderr);
        }
    }
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto request = RenderRequest::parse (arguments, error);

    if (! request.has_value())
    {
        std::fprintf (stderr, "%s\n%s\n", error.toRawUTF8(), RenderRequest::usage());
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceRunning;
    const auto interactive = isatty (STDERR_FILENO) != 0;

    const OfflineRenderer renderer ([] { return std::unique_ptr<juce::AudioProcessor> (std::make_unique<WRTXProcessor>()); });
    const auto warn = [interactive] (const juce::String& sentence)
    {
        std::fprintf (stderr, "%sWarning: %s\n", interactive ? "\n" : "", sentence.toRawUTF8());
    };
    const auto result = renderer.render (*request, interactive ? OfflineRenderer::ProgressCallback (showProgress)
                                                               : OfflineRenderer::ProgressCallback(),
                                         warn);
    if (interactive)
        std::fprintf (stderr, "\n");

    if (result.failed())
    {
        std::fprintf (stderr, "%s\n", result.getErrorMessage().toRawUTF8());
        return 1;
    }

    return 0;
}
