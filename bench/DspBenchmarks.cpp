/*
 * Times the plugin's building blocks one at a time: the pitch voice, the hall reverb, the swell,
 * our complex FFT beside the framework's, the vocoder bridge, the gate and two hosted effects.
 * Most benchmarks refill their buffers from one fixed block of noise before each call, so every
 * iteration starts from the same input. They then report CPU seconds per second of audio through
 * reportCpuPerAudioSecond, given one block's duration. The swell's worst-call benchmark instead
 * times each call on the thread's CPU clock and reports percentiles of each call's share of its
 * period. The prepare benchmarks time fresh voices preparing at rates this benchmark has not used
 * yet, and at a rate already prepared once.
 */
#include "bench/AudioSeconds.h"
#include "dsp/HallReverb.h"
#include "dsp/HostRateVoice.h"
#include "dsp/RbVoice.h"
#include "dsp/SwellVerb.h"
#include "engine/Voicing.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <vector>

namespace
{
    // Every steady-state benchmark pushes this many frames per call, so one iteration stands for
    // hostBlock / rate seconds of audio: 512 / 48000 is about 10.7 ms.
    constexpr int hostBlock = 512;

    // The fixed seed makes every call return the same sequence, so each benchmark and each run
    // sees identical input; nextFloat lies in [0, 1), so samples lie in [-0.25, 0.25).
    std::vector<float> noise (size_t length)
    {
        juce::Random random (7);
        std::vector<float> samples (length);
        for (auto& sample : samples)
            sample = random.nextFloat() * 0.5f - 0.25f;
        return samples;
    }

    // The yardstick for the engine: the pitch voice alone, mono, at the argument's rate (from 88.2 kHz
    // up, at half or a quarter of it behind the runner, as the engine runs it).
    void pitchVoiceMono (benchmark::State& state)
    {
        const auto rate = static_cast<double> (state.range (0));
        wrtx::HostRateVoice voice;
        voice.prepare (rate);
        // Two semitones down (exp2(-2/12) is about 0.891), passed through the voice's own
        // quantizeRatio before it is set.
        voice.setRatio (wrtx::RbVoice::quantizeRatio (std::exp2 (-2.0 / 12.0)));

        const auto input = noise (hostBlock);
        std::vector<float> samples (hostBlock);

        for (auto _ : state)
        {
            // The voice works in place, so the untouched noise is copied back each time; without
            // this each call would process the previous call's output.
            std::copy (input.begin(), input.end(), samples.begin());
            voice.process (samples.data(), hostBlock);
            benchmark::DoNotOptimize (samples.data());
        }
        // The counter is a rate inverted, so it reads as CPU seconds spent per second of audio: at
        // 48 kHz each iteration counts 512 / 48000 s.
        wrtx::bench::reportCpuPerAudioSecond (state, hostBlock / rate);
    }

    void hallReverb (benchmark::State& state)
    {
        const auto rate = static_cast<double> (state.range (0));
        orveldsp::HallReverb hall;
        hall.prepare (rate);
        hall.setShape (1.0f, 0.0f, 0.59053034f, 0.0f);
        hall.setDecay (orveldsp::HallReverb::decayForSeconds (5.0f));

        const auto source = noise (hostBlock);
        std::vector<float> left (hostBlock), right (hostBlock);

        for (auto _ : state)
        {
            std::copy (source.begin(), source.end(), left.begin());
            std::copy (source.begin(), source.end(), right.begin());
            // Inputs and outputs are the same two buffers, which is why both channels are refilled
            // from the source before every call.
            hall.process (left.data(), right.data(), left.data(), right.data(), hostBlock);
            benchmark::DoNotOptimize (left.data());
        }
        wrtx::bench::reportCpuPerAudioSecond (state, hostBlock / rate);
    }

    // The swell at a look-ahead of two seconds: HAUNT 100 % (2 s ahead) fills it, the default
    // (1 s ahead) leaves half of the response silent.
    void runSwell (benchmark::State& state, double secondsAhead)
    {
        wrtx::SwellVerb swell;
        swell.prepare (48000.0, hostBlock, { 96000, secondsAhead });

        const auto source = noise (hostBlock);
        juce::AudioBuffer<float> buffer (2, hostBlock);

        for (auto _ : state)
        {
            // Input and outputs are separate buffers here, so the noise needs no recopying and the
            // same block feeds every call.
            swell.process (source.data(), buffer.getWritePointer (0), buffer.getWritePointer (1), hostBlock);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        wrtx::bench::reportCpuPerAudioSecond (state, hostBlock / 48000.0);
    }

    // swellSeconds(1.0) is the HAUNT 100 % case; the next benchmark passes GhostSettings' default
    // haunt instead.
    void swellWithATwoSecondResponse (benchmark::State& state) { runSwell (state, wrtx::voicing::swellSeconds (1.0)); }
    void swellAtTheDefaultHaunt (benchmark::State& state) { runSwell (state, wrtx::voicing::swellSeconds (GhostSettings().haunt)); }

    // The swell's worst call at a small buffer: each call's CPU time as a share of its period (64
    // frames at 48 kHz), over a minute of audio after the first two seconds. Argument: 1 for HAUNT
    // 100 %, 0 for the default.
    void swellWorstCallAt64Frames (benchmark::State& state)
    {
        constexpr int block = 64;
        // 64 / 48000 is about 1.33 ms, the budget each call's CPU time is divided by: a share of
        // 1.0 means the call used its whole period.
        constexpr double period = block / 48000.0;
        const auto seconds = wrtx::voicing::swellSeconds (state.range (0) == 1 ? 1.0 : static_cast<double> (GhostSettings().haunt));
        wrtx::SwellVerb swell;
        swell.prepare (48000.0, block, { 96000, seconds });

        // One second of noise; call c reads from (c * 64) % 47936, so the windows walk through it
        // and wrap before the end, and no read goes past the last sample.
        const auto source = noise (48000);
        juce::AudioBuffer<float> buffer (2, block);
        std::vector<double> shares;
        // 60 * 48000 / 64 = 45000 calls, one minute of audio, reserved up front so the vector does
        // not grow in the middle of the timed calls while the benchmark runs its single iteration.
        constexpr int calls = 60 * 48000 / block;
        shares.reserve (calls);

        const juce::ScopedNoDenormals noDenormals;  // as the processor runs it
        for (auto _ : state)
        {
            for (int c = 0; c < calls; ++c)
            {
                // Thread CPU time, not wall time, so time the thread spends descheduled does not
                // count against a call.
                const auto before = wrtx::bench::threadCpuSeconds();
                swell.process (source.data() + (c * block) % (48000 - block), buffer.getWritePointer (0), buffer.getWritePointer (1), block);
                shares.push_back ((wrtx::bench::threadCpuSeconds() - before) / period);
            }
        }

        // 2 * 48000 / 64 = 1500 calls, two seconds of audio, leaving 43500 shares for the
        // statistics.
        shares.erase (shares.begin(), shares.begin() + 2 * 48000 / block);  // the first touches of the buffers
        std::sort (shares.begin(), shares.end());
        // Takes the sorted share at index floor(fraction * count), clamped to the last; with 43500
        // shares, 0.9999 gives index 43495, 0.999 gives 43456 and 0.99 gives 43065.
        const auto at = [&] (double fraction) { return shares[std::min (shares.size() - 1, static_cast<size_t> (fraction * static_cast<double> (shares.size())))]; };
        // After the sort the largest share is the last one.
        state.counters["max_share"] = shares.back();
        state.counters["p9999_share"] = at (0.9999);
        state.counters["p999_share"] = at (0.999);
        state.counters["p99_share"] = at (0.99);
        state.counters["mean_share"] = std::accumulate (shares.begin(), shares.end(), 0.0) / static_cast<double> (shares.size());
    }

    // Seconds per prepare: a rate nobody measured yet (a cache miss), then one already measured.
    void pitchVoicePrepareOnACacheMiss (benchmark::State& state)
    {
        // Static and incremented on every iteration, so each timed prepare asks for a rate this
        // benchmark has not prepared before, counting up from 40000 Hz.
        static std::atomic<int> nextRate { 40000 };
        for (auto _ : state)
        {
            wrtx::RbVoice voice;
            voice.prepare (static_cast<double> (nextRate++), 1, false);
            // Reading the delay gives the compiler a use for the prepared voice, so the prepare
            // cannot be dropped.
            benchmark::DoNotOptimize (voice.delay());
        }
    }

    void pitchVoicePrepareOnACacheHit (benchmark::State& state)
    {
        // Prepared once before the timed loop, so every timed prepare finds 48000 Hz already
        // measured.
        wrtx::RbVoice first;
        first.prepare (48000.0, 1, false);
        for (auto _ : state)
        {
            wrtx::RbVoice voice;
            voice.prepare (48000.0, 1, false);
            benchmark::DoNotOptimize (voice.delay());
        }
    }
} // namespace

#include "dsp/ComplexFft.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
    // One forward and one inverse transform of 2^order bins: ours and the framework's generic one
    // (which ours matches to the bit), at the swell's small and large sizes.
    void complexFftOurs (benchmark::State& state)
    {
        const auto order = static_cast<int> (state.range (0));
        const wrtx::ComplexFft fft (order);
        const auto size = static_cast<size_t> (fft.size());
        auto re = noise (size), im = noise (size);
        std::vector<float> outRe (size), outIm (size);
        for (auto _ : state)
        {
            // Forward into outRe/outIm, then inverse back into re/im, so each iteration transforms
            // the previous round trip's result.
            fft.perform (re.data(), im.data(), outRe.data(), outIm.data(), false);
            fft.perform (outRe.data(), outIm.data(), re.data(), im.data(), true);
            benchmark::DoNotOptimize (re.data());
        }
    }

    void complexFftFramework (benchmark::State& state)
    {
        const auto order = static_cast<int> (state.range (0));
        juce::dsp::FFT fft (order);
        // 2 << order floats fill 1 << order complex values as interleaved pairs: for order 9, 1024
        // floats make 512 values.
        const auto values = noise (2u << order);
        std::vector<juce::dsp::Complex<float>> data (1u << order), out (data.size());
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = { values[2 * i], values[2 * i + 1] };
        for (auto _ : state)
        {
            fft.perform (data.data(), out.data(), false);
            fft.perform (out.data(), data.data(), true);
            benchmark::DoNotOptimize (data.data());
        }
    }
} // namespace

// Orders 9 and 12 are transforms of 512 and 4096 points.
BENCHMARK (complexFftOurs)->Arg (9)->Arg (12);
BENCHMARK (complexFftFramework)->Arg (9)->Arg (12);
// MinTime(2.0) keeps each rate running for at least two seconds before its figure is taken.
BENCHMARK (pitchVoiceMono)->Arg (44100)->Arg (48000)->Arg (88200)->Arg (96000)->Arg (176400)->Arg (192000)->MinTime (2.0);
// One iteration only: its inner loop already covers the minute of calls, and each further
// iteration would append another 45000 shares.
BENCHMARK (swellWorstCallAt64Frames)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (hallReverb)->Arg (44100)->Arg (48000)->Arg (96000);
BENCHMARK (swellWithATwoSecondResponse);
BENCHMARK (swellAtTheDefaultHaunt);
// A few iterations only, since each miss prepares at a new rate and a cold prepare is slow.
BENCHMARK (pitchVoicePrepareOnACacheMiss)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (pitchVoicePrepareOnACacheHit)->Unit (benchmark::kMillisecond)->Iterations (5);

#include "dsp/GateEngine.h"
#include "dsp/airwindows/Registry.h"
#include "dsp/warps/WarpsBridge.h"

namespace
{
    void warpsBridge (benchmark::State& state)
    {
        const auto rate = static_cast<double> (state.range (0));
        wrtx::WarpsBridge bridge;
        bridge.prepare (rate, hostBlock, 1, wrtx::WarpsHost::vocoderDelay(), false);
        bridge.setParams (0, wrtx::WarpsHost::breathParams());

        const auto source = noise (hostBlock);
        std::vector<float> voice (hostBlock);
        for (auto _ : state)
        {
            // The bridge processes the voice buffer in place, so it is refilled from the noise
            // before each call.
            std::copy (source.begin(), source.end(), voice.begin());
            bridge.process (voice.data(), nullptr, hostBlock);
            benchmark::DoNotOptimize (voice.data());
        }
        wrtx::bench::reportCpuPerAudioSecond (state, hostBlock / rate);
    }

    void gateInPiecesOf32 (benchmark::State& state)
    {
        drgate::Engine gate;
        gate.threshold = 45.0;
        gate.resetFor (48000.0);
        // A constant input of 0.01, and the same buffer is passed as both inputs.
        std::vector<double> in (hostBlock, 0.01), out1 (hostBlock), out2 (hostBlock);
        for (auto _ : state)
        {
            for (int piece = 0; piece < hostBlock; piece += 32)
            {
                // Cleared before every piece, so each of the sixteen 32-frame calls starts with
                // filterReady false, not only the first.
                gate.filterReady = false;
                gate.process (in.data() + piece, in.data() + piece, out1.data() + piece, out2.data() + piece, 32);
            }
            benchmark::DoNotOptimize (out1.data());
        }
        wrtx::bench::reportCpuPerAudioSecond (state, hostBlock / 48000.0);
    }

    void hostedEffect (benchmark::State& state, const char* name)
    {
        auto effect = orvelworks::airwindows::create (name, { "Wraithtone", "bench" });
        effect->setSampleRate (48000.0);
        // 4 % numParameters picks the fifth parameter, or wraps for an effect with fewer: with
        // three parameters it sets index 1.
        effect->setParameter (4 % effect->numParameters(), 1.0f);
        const auto source = noise (hostBlock);
        std::vector<float> left (hostBlock), right (hostBlock);
        // The same two channel pointers serve as input and output, so the effect runs in place and
        // both channels are refilled every iteration.
        float* channels[] { left.data(), right.data() };
        for (auto _ : state)
        {
            std::copy (source.begin(), source.end(), left.begin());
            std::copy (source.begin(), source.end(), right.begin());
            effect->process (channels, channels, hostBlock);
            benchmark::DoNotOptimize (left.data());
        }
        wrtx::bench::reportCpuPerAudioSecond (state, hostBlock / 48000.0);
    }
} // namespace

BENCHMARK (warpsBridge)->Arg (44100)->Arg (48000)->Arg (96000);
BENCHMARK (gateInPiecesOf32);
// BENCHMARK_CAPTURE registers hostedEffect once per effect, passing the effect's name as its extra
// argument.
BENCHMARK_CAPTURE (hostedEffect, GlitchShifter, "GlitchShifter");
BENCHMARK_CAPTURE (hostedEffect, RingModulator, "RingModulator");
