#include "bench/AudioSeconds.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

// What a singer at a small buffer hears is the worst block, not the mean: each host block's time on
// the calling thread (its own CPU time, so that the machine's other work does not count) as a share
// of the block's period, its maximum and its 99.99th percentile after the first second. The blocks
// come at the pace of real time, as a host's would, so that work the plug-in hands to a thread of
// its own has the time a host gives it; that thread's CPU (the process's CPU beyond the calling
// thread's) is reported per block beside the calling thread's.
namespace
{
    constexpr double rate = 48000.0;
    constexpr double settleSeconds = 1.0;

    // Ten seconds a case; WRTX_SOAK_SECONDS=600 makes it the ten minutes of the hand-over's soak.
    const double measuredSeconds = []
    {
        const auto* soak = std::getenv ("WRTX_SOAK_SECONDS");
        return soak != nullptr && std::atof (soak) > 0.0 ? std::atof (soak) : 10.0;
    }();

    using wrtx::bench::stolenSeconds;
    using wrtx::bench::threadCpuSeconds;

    double processCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
    }

    // The project's speech sample, stereo, looped as long as the run needs.
    juce::AudioBuffer<float> speech (int length)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (WRTX_VOICE_SAMPLE)));
        juce::AudioBuffer<float> voice (1, reader != nullptr ? static_cast<int> (reader->lengthInSamples) : 0);
        if (reader != nullptr)
            reader->read (&voice, 0, voice.getNumSamples(), 0, true, false);

        juce::AudioBuffer<float> looped (2, length);
        looped.clear();
        for (int i = 0; voice.getNumSamples() > 0 && i < length; i += voice.getNumSamples())
            for (int ch = 0; ch < 2; ++ch)
                looped.copyFrom (ch, i, voice, 0, 0, std::min (voice.getNumSamples(), length - i));
        return looped;
    }

    GhostSettings settingsFor (int which)
    {
        GhostSettings s;
        if (which == 1)  // the heaviest: everything at full, the ring modulator on
        {
            s.whisper = s.haunt = s.space = s.drift = 1.0f;
            s.type = 2;
        }
        return s;
    }

    void setParameters (WRTXProcessor& processor, const GhostSettings& s)
    {
        auto& tree = processor.getParameterTree();
        const std::pair<const char*, float> values[] {
            { "haunt", s.haunt }, { "whisper", s.whisper }, { "drift", s.drift }, { "space", s.space }, { "type", static_cast<float> (s.type) },
        };
        for (const auto& [id, plain] : values)
            if (auto* parameter = tree.getParameter (id))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    // Paces the blocks as a real-time host does: one a period, and after a stall that overran the
    // device's buffer (three periods), on from now, the time lost dropped (an xrun), not made up
    // for by a burst of blocks that no host sends.
    class HostPace
    {
    public:
        explicit HostPace (double periodSeconds)
            : step (std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (periodSeconds))) {}

        void waitForNextPeriod()
        {
            due += step;
            const auto now = Clock::now();
            if (now > due + 3 * step)
            {
                due = now;
                ++xruns;
            }
            std::this_thread::sleep_until (due);
        }

        long xruns = 0;

    private:
        using Clock = std::chrono::steady_clock;
        Clock::duration step;
        Clock::time_point due = Clock::now();
    };

    // WRTX_BENCH_FIFO=1 runs the calling thread as a real-time host's audio thread (SCHED_FIFO,
    // priority 10; root only), which the plug-in's worker then follows one step below.
    void actAsARealTimeHostIfAsked()
    {
        if (std::getenv ("WRTX_BENCH_FIFO") == nullptr)
            return;
        sched_param parameters {};
        parameters.sched_priority = 10;
        pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters);
    }

    // Arguments: host block, settings (0 the defaults, 1 the heaviest), instances in the session.
    void processorWorstBlock (benchmark::State& state)
    {
        actAsARealTimeHostIfAsked();
        const auto block = static_cast<int> (state.range (0));
        const auto instances = static_cast<int> (state.range (2));
        const auto period = block / rate;
        const auto blocks = static_cast<int> ((settleSeconds + measuredSeconds) / period);
        const auto settleBlocks = static_cast<int> (settleSeconds / period);
        const auto source = speech (blocks * block);

        std::vector<std::unique_ptr<WRTXProcessor>> processors;
        for (int i = 0; i < instances; ++i)
        {
            processors.push_back (std::make_unique<WRTXProcessor>());
            setParameters (*processors.back(), settingsFor (static_cast<int> (state.range (1))));
            processors.back()->setNonRealtime (false);
            processors.back()->prepareToPlay (rate, block);
        }

        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        std::vector<double> shares;
        shares.reserve (static_cast<size_t> (blocks));
        double otherThreads = 0.0, calling = 0.0;

        long xruns = 0;
        double stolen = 0.0;
        for (auto _ : state)
        {
            HostPace pace (period);
            double processStart = 0.0, threadStart = 0.0;

            for (int b = 0; b < blocks; ++b)
            {
                if (b == settleBlocks)
                {
                    processStart = processCpuSeconds();
                    threadStart = threadCpuSeconds();
                    stolen = stolenSeconds();
                }

                const auto before = threadCpuSeconds();
                for (auto& processor : processors)
                {
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.copyFrom (ch, 0, source, ch, b * block, block);
                    processor->processBlock (buffer, midi);
                }
                const auto spent = threadCpuSeconds() - before;
                if (b >= settleBlocks)
                    shares.push_back (spent / period);

                pace.waitForNextPeriod();
            }
            xruns = pace.xruns;
            stolen = stolenSeconds() - stolen;

            calling = threadCpuSeconds() - threadStart;
            otherThreads = processCpuSeconds() - processStart - calling;
        }

        std::sort (shares.begin(), shares.end());
        const auto measured = static_cast<double> (shares.size());
        const auto at = [&] (double fraction) { return shares[std::min (shares.size() - 1, static_cast<size_t> (fraction * measured))]; };
        state.counters["max_share"] = shares.back();
        state.counters["p9999_share"] = at (0.9999);
        state.counters["p99_share"] = at (0.99);
        state.counters["calling_share"] = calling / (measured * period);
        state.counters["other_threads_share"] = otherThreads / (measured * period);

        long missed = 0;
        for (const auto& processor : processors)
            missed += processor->getEngine().missedHandOvers();
        state.counters["missed_hand_overs"] = static_cast<double> (missed);
        state.counters["host_xruns"] = static_cast<double> (xruns);
        state.counters["stolen_ms"] = 1000.0 * stolen;
    }
    // The machine's own floor: a fixed 40 microseconds of arithmetic a block, paced the same way
    // and measured the same way. On a shared virtual machine the rare long block is the machine's
    // (its other guests, its interrupts), and this says how long those are: read the processor's
    // percentiles against it. Argument: host block.
    void machineFloor (benchmark::State& state)
    {
        actAsARealTimeHostIfAsked();
        const auto block = static_cast<int> (state.range (0));
        const auto period = block / rate;
        const auto blocks = static_cast<int> ((settleSeconds + measuredSeconds) / period);
        const auto settleBlocks = static_cast<int> (settleSeconds / period);

        // Sized once: the loop's length in sums that take about 40 microseconds here.
        std::vector<float> data (4096, 1.0f);
        volatile float sink = 0.0f;
        auto work = [&] (int rounds)
        {
            auto sum = 0.0f;
            for (int r = 0; r < rounds; ++r)
                for (const auto x : data)
                    sum += x * 0.5f;
            sink = sink + sum;
        };
        constexpr int trial = 200;
        const auto trialStart = threadCpuSeconds();
        work (trial);
        const auto perRound = (threadCpuSeconds() - trialStart) / trial;
        const auto rounds = std::max (1, static_cast<int> (std::lround (40.0e-6 / std::max (perRound, 1.0e-9))));

        std::vector<double> shares;
        shares.reserve (static_cast<size_t> (blocks));
        double stolen = 0.0;
        for (auto _ : state)
        {
            HostPace pace (period);
            for (int b = 0; b < blocks; ++b)
            {
                if (b == settleBlocks)
                    stolen = stolenSeconds();
                const auto before = threadCpuSeconds();
                work (rounds);
                if (b >= settleBlocks)
                    shares.push_back ((threadCpuSeconds() - before) / period);
                pace.waitForNextPeriod();
            }
            stolen = stolenSeconds() - stolen;
        }

        std::sort (shares.begin(), shares.end());
        const auto measured = static_cast<double> (shares.size());
        const auto at = [&] (double fraction) { return shares[std::min (shares.size() - 1, static_cast<size_t> (fraction * measured))]; };
        state.counters["stolen_ms"] = 1000.0 * stolen;
        state.counters["median_share"] = at (0.5);
        state.counters["max_share"] = shares.back();
        state.counters["p9999_share"] = at (0.9999);
        state.counters["p99_share"] = at (0.99);
    }
} // namespace

BENCHMARK (machineFloor)->ArgName ("block")->Arg (64)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (processorWorstBlock)
    ->ArgNames ({ "block", "heaviest", "instances" })
    ->ArgsProduct ({ { 32, 64, 128 }, { 0, 1 }, { 1 } })
    ->Args ({ 64, 0, 4 })
    ->Args ({ 64, 1, 4 })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime();
