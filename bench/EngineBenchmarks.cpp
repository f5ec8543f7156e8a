#include "bench/AudioSeconds.h"
#include "engine/GhostEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <cmath>

// Engines and processors measure the CPU time of the whole process: the pitch voice's blocks run on
// a worker thread of the engine's own.
namespace
{
    constexpr int hostBlock = 512;

    // Ten seconds of voice-like phrases (noise shaped by a buzz) with pauses, or silence.
    juce::AudioBuffer<float> programme (double rate, bool silent)
    {
        const auto length = static_cast<int> (10 * rate);
        juce::AudioBuffer<float> buffer (2, length);
        buffer.clear();
        if (silent)
            return buffer;

        juce::Random random (11);
        for (int i = 0; i < length; ++i)
        {
            const auto on = (i / static_cast<int> (rate / 2)) % 3 != 2;
            const auto x = on ? (random.nextFloat() - 0.5f) * 0.3f * static_cast<float> (1.2 + std::sin (2.0 * M_PI * 150.0 * i / rate)) : 0.0f;
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        return buffer;
    }

    // The host rate is the benchmark's argument.
    void runEngine (benchmark::State& state, GhostSettings settings, bool silent)
    {
        const auto rate = static_cast<double> (state.range (0));
        static GhostEngine engine;  // the shift-delay measurements are cached per rate anyway
        engine.prepare (rate, hostBlock, 2, settings);
        const auto source = programme (rate, silent);
        juce::AudioBuffer<float> block (2, hostBlock);
        int position = 0;

        // Let the first block's settings and any live switch settle before timing.
        for (int i = 0; i < 200; ++i)
        {
            block.clear();
            engine.process (block, settings);
        }

        for (auto _ : state)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, source, ch, position, hostBlock);
            position = (position + hostBlock) % (source.getNumSamples() - hostBlock);
            engine.process (block, settings);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
        wrtx::bench::reportCpuPerAudioSecond (state, hostBlock / rate);
    }

    void engineAtDefaults (benchmark::State& state) { runEngine (state, {}, false); }

    void engineAtTheHeaviestSetting (benchmark::State& state)
    {
        GhostSettings s;
        s.whisper = s.haunt = s.space = 1.0f;
        s.type = 2;
        runEngine (state, s, false);
    }

    void engineInLiveMode (benchmark::State& state)
    {
        GhostSettings s;
        s.live = true;
        runEngine (state, s, false);
    }

    void engineOnSilence (benchmark::State& state) { runEngine (state, {}, true); }

    // The time is prepare's alone (wall clock, both threads); building and destroying the engine
    // around it are reported beside it, as "with_construction_ms".
    void timeNewEnginesPreparing (benchmark::State& state, const std::function<double()>& nextRate)
    {
        using Clock = std::chrono::steady_clock;
        const auto seconds = [] (Clock::duration d) { return std::chrono::duration<double> (d).count(); };
        double whole = 0.0;
        for (auto _ : state)
        {
            const auto rate = nextRate();
            const auto start = Clock::now();
            auto engine = std::make_unique<GhostEngine>();
            const auto built = Clock::now();
            engine->prepare (rate, hostBlock, 2, {});
            const auto prepared = Clock::now();
            benchmark::DoNotOptimize (engine->preparedFor().voiceLatency);
            engine.reset();
            state.SetIterationTime (seconds (prepared - built));
            whole += seconds (Clock::now() - start);
        }
        state.counters["with_construction_ms"] = 1000.0 * whole / static_cast<double> (state.iterations());
    }

    void enginePrepareOnACacheMiss (benchmark::State& state)
    {
        static std::atomic<int> unmeasuredRate { 30000 };
        timeNewEnginesPreparing (state, [] { return static_cast<double> (unmeasuredRate++); });
    }

    void enginePrepareOnACacheHit (benchmark::State& state)
    {
        GhostEngine first;
        first.prepare (48000.0, hostBlock, 2, {});
        timeNewEnginesPreparing (state, [] { return 48000.0; });
    }

    // A host preparing the same instance again at its rate (a new block size, a restart).
    void enginePreparedAgainAtItsRate (benchmark::State& state)
    {
        GhostEngine engine;
        engine.prepare (48000.0, hostBlock, 2, {});
        for (auto _ : state)
        {
            engine.prepare (48000.0, hostBlock, 2, {});
            benchmark::DoNotOptimize (engine.preparedFor().voiceLatency);
        }
    }
} // namespace

BENCHMARK (engineAtDefaults)->Arg (44100)->Arg (48000)->Arg (88200)->Arg (96000)->Arg (176400)->Arg (192000)->MinTime (2.0)->MeasureProcessCPUTime();
BENCHMARK (engineAtTheHeaviestSetting)->Arg (44100)->Arg (48000)->Arg (96000)->MinTime (2.0)->MeasureProcessCPUTime();
BENCHMARK (engineInLiveMode)->Arg (48000)->MinTime (2.0)->MeasureProcessCPUTime();
BENCHMARK (engineOnSilence)->Arg (44100)->Arg (48000)->Arg (96000)->MinTime (2.0)->MeasureProcessCPUTime();
BENCHMARK (enginePrepareOnACacheMiss)->Unit (benchmark::kMillisecond)->Iterations (2)->UseManualTime();
BENCHMARK (enginePrepareOnACacheHit)->Unit (benchmark::kMillisecond)->Iterations (5)->UseManualTime();
BENCHMARK (enginePreparedAgainAtItsRate)->Unit (benchmark::kMillisecond)->Iterations (5);
