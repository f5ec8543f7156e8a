// The engine's four loudness meters as the engine reads them (every 10 ms: the whisper's two over
// 300 ms, the output's over 100 ms and twice over 10 ms), ours beside libebur128's momentary
// mode, which they replaced, so that the two figures come from one run.
#include "bench/AudioSeconds.h"
#include "engine/LoudnessMeter.h"

#include <ebur128.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
    // Every meter is created for 48 kHz, and the noise buffer is this many samples long: one
    // second.
    constexpr unsigned long rate = 48000;
    // 480 frames at 48 kHz is 10 ms, the interval at which the meters are read.
    constexpr int block = 480;

    std::vector<float> speechLikeNoise()
    {
        std::mt19937 random (9);
        std::normal_distribution<float> noise (0.0f, 0.1f);
        // One second of Gaussian noise with standard deviation 0.1, from a fixed seed so that both
        // benchmarks meter the same samples.
        std::vector<float> x (rate, 0.0f);
        for (auto& sample : x)
            sample = noise (random);
        return x;
    }

    void loudnessMetersOurs (benchmark::State& state)
    {
        const auto x = speechLikeNoise();
        std::array<wrtx::LoudnessMeter, 4> meters;
        for (auto& meter : meters)
            meter.recreate (rate);
        size_t at = 0;
        for (auto _ : state)
        {
            for (auto& meter : meters)
                meter.add (x.data() + at, block);
            // Meter 2 is read twice, over 100 ms and over 10 ms; the five reads are summed only so
            // the result has a use.
            auto sum = meters[0].powerOver (300) + meters[1].powerOver (300) + meters[2].powerOver (100)
                     + meters[2].powerOver (10) + meters[3].powerOver (10);
            benchmark::DoNotOptimize (sum);
            // Windows advance by 480 frames and wrap modulo 47520, so every 480-frame read stays
            // inside the buffer.
            at = (at + block) % (x.size() - block);
        }
        wrtx::bench::reportCpuPerAudioSecond (state, static_cast<double> (block) / rate);
    }

    void loudnessMetersLibebur128 (benchmark::State& state)
    {
        const auto x = speechLikeNoise();
        // ebur128_destroy takes a pointer to the pointer, hence this lambda as the unique_ptr's
        // deleter.
        auto destroy = [] (ebur128_state* s) { ebur128_destroy (&s); };
        std::vector<std::unique_ptr<ebur128_state, decltype (destroy)>> meters;
        for (int i = 0; i < 4; ++i)
            meters.emplace_back (ebur128_init (1, rate, EBUR128_MODE_M), destroy);
        auto power = [] (ebur128_state* s, unsigned long ms)
        {
            double loudness = 0.0;
            ebur128_loudness_window (s, ms, &loudness);
            // Turns LUFS back into mean-square power by inverting loudness = -0.691 + 10
            // log10(power), so both benchmarks sum the same quantity; a loudness that is not
            // finite counts as zero power.
            return std::isfinite (loudness) ? std::pow (10.0, (loudness + 0.691) / 10.0) : 0.0;
        };
        size_t at = 0;
        for (auto _ : state)
        {
            for (auto& meter : meters)
                ebur128_add_frames_float (meter.get(), x.data() + at, block);
            auto sum = power (meters[0].get(), 300) + power (meters[1].get(), 300) + power (meters[2].get(), 100)
                     + power (meters[2].get(), 10) + power (meters[3].get(), 10);
            benchmark::DoNotOptimize (sum);
            at = (at + block) % (x.size() - block);
        }
        wrtx::bench::reportCpuPerAudioSecond (state, static_cast<double> (block) / rate);
    }
} // namespace

BENCHMARK (loudnessMetersOurs);
BENCHMARK (loudnessMetersLibebur128);
