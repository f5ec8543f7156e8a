/*
 * Measures the whole plugin processor on stereo noise at several host rates and reports CPU
 * seconds per second of audio.
 */
#include "bench/AudioSeconds.h"
#include "plugin/PluginProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
    constexpr int hostBlock = 512;

    // One host block of stereo audio through the whole processor, as the audio thread runs it,
    // at the argument's rate.
    void processorStereo (benchmark::State& state)
    {
        const auto rate = static_cast<double> (state.range (0));
        WRTXProcessor processor;
        processor.prepareToPlay (rate, hostBlock);

        juce::AudioBuffer<float> source (2, hostBlock);
        juce::Random random (1);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < hostBlock; ++i)
                source.setSample (ch, i, random.nextFloat() - 0.5f);

        juce::AudioBuffer<float> buffer (2, hostBlock);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            // processBlock works in place, so the same random input is restored before every
            // block.
            buffer.makeCopyOf (source, true);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        wrtx::bench::reportCpuPerAudioSecond (state, hostBlock / rate);
    }
} // namespace

// Process CPU time, so work the processor hands to other threads is counted as well.
BENCHMARK (processorStereo)->Arg (44100)->Arg (48000)->Arg (96000)->MinTime (2.0)->MeasureProcessCPUTime();
