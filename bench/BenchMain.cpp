#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceRunning;  // the processor's parameter tree runs a timer

    // Hosts run the audio path under the processor's flush-to-zero scope; so does every figure
    // here (a filter ringing out into subnormal numbers would otherwise cost many times its share).
    const juce::ScopedNoDenormals noDenormals;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
