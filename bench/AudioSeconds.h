#pragma once

#include <benchmark/benchmark.h>

#include <ctime>

namespace wrtx::bench
{

/** Reports the cost as CPU seconds per second of audio processed ("cpu_per_audio_s"). */
inline void reportCpuPerAudioSecond (benchmark::State& state, double audioSecondsPerIteration)
{
    state.counters["cpu_per_audio_s"] = benchmark::Counter (
        audioSecondsPerIteration * static_cast<double> (state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** The calling thread's CPU time in seconds: what a block cost it, whatever else the machine did. */
inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
}

} // namespace wrtx::bench
