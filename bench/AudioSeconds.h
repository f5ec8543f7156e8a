#pragma once

#include <benchmark/benchmark.h>

namespace wrtx::bench
{

/** Reports the cost as CPU seconds per second of audio processed ("cpu_per_audio_s"). */
inline void reportCpuPerAudioSecond (benchmark::State& state, double audioSecondsPerIteration)
{
    state.counters["cpu_per_audio_s"] = benchmark::Counter (
        audioSecondsPerIteration * static_cast<double> (state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace wrtx::bench
