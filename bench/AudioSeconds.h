#pragma once

#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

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

/** CPU time the hypervisor gave other guests while this machine's CPUs wanted it (the "steal" of
    /proc/stat), summed over the CPUs, in seconds; 0 where the kernel does not say. A thread on a
    stolen CPU stands still while its CPU clock runs: a long block beside a rise in this is the
    machine's, not the code's. */
inline double stolenSeconds()
{
    std::ifstream stat ("/proc/stat");
    std::string cpu;
    long long ticks[8] {};
    if (! (stat >> cpu) || cpu != "cpu")
        return 0.0;
    for (auto& field : ticks)
        if (! (stat >> field))
            return 0.0;
    const auto perSecond = sysconf (_SC_CLK_TCK);
    return perSecond > 0 ? static_cast<double> (ticks[7]) / static_cast<double> (perSecond) : 0.0;
}

} // namespace wrtx::bench
