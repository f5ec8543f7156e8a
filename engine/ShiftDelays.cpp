/*
 * Finds, for each sample rate, how much later the Rubber Band voice's output starts at each
 * semitone shift than at unison, and interpolates between those delays. measuredFor first looks
 * the rate up in a process-wide cache, then in DelayTable's built values, and only then measures
 * it by running the voice on a synthetic vowel. Each result is cached under the rate rounded to
 * whole hertz. A measurement runs one pass per shift on parallel threads while the cache's mutex
 * is held, so other callers, for any rate, wait until it ends.
 */
#include "engine/ShiftDelays.h"

#include "dsp/HostRateVoice.h"
#include "engine/DelayTable.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

namespace wrtx
{

namespace
{
    struct Cache
    {
        std::mutex mutex;
        std::map<long, std::vector<float>> delays;  // by the rate in whole hertz
        int measurements = 0;
    };

    // A function-local static is built on first use, and C++ makes that first construction
    // thread-safe; every ShiftDelays shares this one cache.
    Cache& cache()
    {
        static Cache shared;
        return shared;
    }
} // namespace

ShiftDelays ShiftDelays::measuredFor (double rate)
{
    auto& shared = cache();
    const std::lock_guard lock (shared.mutex);

    const auto key = std::lrint (rate);
    if (const auto found = shared.delays.find (key); found != shared.delays.end())
        return ShiftDelays (found->second);

    if (const auto* built = DelayTable::find (rate))
    {
        RbVoice::rememberDelay (HostRateVoice::voiceRateFor (rate), 1, false, built->voiceDelay);
        std::vector<float> delays (built->shifts.begin(), built->shifts.end());
        shared.delays[key] = delays;
        return ShiftDelays (std::move (delays));
    }

    // measurementsRun counts only this path; cache and table hits do not count.
    auto measured = measure (rate);
    shared.delays[key] = measured;
    ++shared.measurements;
    return ShiftDelays (std::move (measured));
}

int ShiftDelays::measurementsRun()
{
    auto& shared = cache();
    const std::lock_guard lock (shared.mutex);
    return shared.measurements;
}

float ShiftDelays::at (double semitones) const noexcept
{
    if (delays.empty())
        return 0.0f;

    const auto last = static_cast<int> (delays.size()) - 1;
    // e counts semitones above lowestSemitone, held at 0 below it and capped at highestSemitone.
    // For example, e = 2.25 reads delays[2] plus a quarter of the step to delays[3]. At the last
    // entry i and j coincide, so the top end holds its value.
    const auto e = semitones < lowestSemitone ? 0.0 : std::min (static_cast<double> (highestSemitone), semitones) - lowestSemitone;
    const auto i = std::min (static_cast<int> (std::floor (e)), last);
    const auto j = std::min (i + 1, last);
    const auto a = delays[static_cast<size_t> (i)], b = delays[static_cast<size_t> (j)];
    return a + (b - a) * static_cast<float> (e - i);
}

std::vector<float> ShiftDelays::measure (double rate)
{
    // A 150 Hz buzz in three bursts, coloured like a vowel.
    const auto lead = static_cast<int> (0.2 * rate);
    // A 0.2 s silent lead, then three 0.25 s bursts, each followed by 0.25 s of silence. At 48 kHz
    // that is 9600 + 6 × 12000 = 81600 samples.
    const auto burst = static_cast<int> (0.25 * rate);
    const auto total = lead + 6 * burst;
    std::vector<float> signal (static_cast<size_t> (total), 0.0f);
    {
        double phase = 0.0;
        float lowPassed = 0.0f;
        // A one-pole low-pass near 1500 Hz softens the 150 Hz pulse train; at 48 kHz, a ≈ 0.822.
        const auto a = static_cast<float> (std::exp (-2.0 * M_PI * 1500.0 / rate));
        // Each burst fades in linearly over 2 ms, which is 96 samples at 48 kHz.
        const auto fadeLength = 0.002 * rate;
        for (int b = 0; b < 3; ++b)
        {
            const auto start = lead + 2 * b * burst;
            for (int j = 0; j < burst; ++j)
            {
                phase += 150.0 / rate;
                auto pulse = 0.0f;
                if (phase >= 1.0)
                {
                    phase -= 1.0;
                    pulse = 1.0f;
                }
                lowPassed = pulse * (1.0f - a) + lowPassed * a;
                signal[static_cast<size_t> (start + j)] = lowPassed * 4.0f * static_cast<float> (std::min (1.0, j / fadeLength));
            }
        }
    }
    {
        std::vector<float> vowel (signal.size(), 0.0f);
        const std::pair<float, float> formants[] { { 730.0f, 1.0f }, { 1090.0f, 0.6f }, { 2440.0f, 0.3f } };
        for (const auto& [hz, weight] : formants)
        {
            // Each formant gets a new filter, so each band starts from rest before the bands are
            // summed.
            juce::dsp::IIR::Filter<float> band (juce::dsp::IIR::Coefficients<float>::makeBandPass (rate, hz, 6.0f));
            for (size_t i = 0; i < signal.size(); ++i)
                vowel[i] += weight * band.processSample (signal[i]);
        }
        signal = std::move (vowel);
    }

    // Onsets are searched in 1 ms windows of energy, never shorter than one sample.
    const auto step = std::max (1, static_cast<int> (0.001 * rate));

    auto measure = [&] (int semitones)
    {
        // A fresh voice for each run, so one shift's state cannot carry into another's.
        HostRateVoice probe;
        probe.prepare (rate);
        const auto ratio = RbVoice::ratioForSemitones (semitones);
        probe.setRatio (ratio);
        probe.setFormantScale (1.0);

        auto out = signal;
        // The signal is shifted in place in blocks of 128 samples, the last one shorter.
        for (int start = 0; start < total; start += 128)
            probe.process (out.data() + start, std::min (128, total - start));

        // Prefix sums of the squares make each window's energy one subtraction.
        std::vector<double> energy (out.size() + 1, 0.0);
        for (size_t i = 0; i < out.size(); ++i)
            energy[i + 1] = energy[i] + static_cast<double> (out[i]) * static_cast<double> (out[i]);
        auto window = [&] (int k)
        {
            return energy[static_cast<size_t> (std::min (k + step, total))] - energy[static_cast<size_t> (std::min (k, total))];
        };

        double delays = 0.0;
        for (int b = 0; b < 3; ++b)
        {
            const auto onsetAt = lead + 2 * b * burst;
            const auto expected = onsetAt + probe.delay();
            // The search runs from half a burst before where the voice's reported delay puts the
            // onset to a full burst after it, stopping one window short of the end.
            const auto lo = expected - burst / 2;
            const auto hi = std::min (expected + burst, total - step);
            auto onset = lo;
            if (lo < hi)
            {
                double largest = 0.0;
                for (int k = std::max (0, lo); k < hi; ++k)
                    largest = std::max (largest, window (k));
                onset = hi;
                // The onset is the first window holding at least 1% of the loudest window's energy
                // (-20 dB). If none qualifies it is hi, and with an empty range it stays lo.
                for (int k = std::max (0, lo); k < hi; ++k)
                {
                    if (window (k) >= 0.01 * largest)
                    {
                        onset = k;
                        break;
                    }
                }
            }
            // Each burst's lag is measured from where it starts in the input; the three lags are
            // averaged.
            delays += onset - onsetAt;
        }
        return static_cast<float> (delays / 3.0);
    };

    // Seventeen independent runs (unison, then every shift), shared out among the cores.
    constexpr int runs = highestSemitone - lowestSemitone + 2;
    std::array<float, runs> onsets {};
    // hardware_concurrency may return 0, hence the lower bound of 1; workers beyond the number of
    // runs would have nothing to do.
    const auto workers = std::clamp (static_cast<int> (std::thread::hardware_concurrency()), 1, runs);
    {
        std::vector<std::thread> team;
        for (int w = 0; w < workers; ++w)
            team.emplace_back ([&, w]
            {
                // Worker w takes runs w, w + workers and so on. Each run writes only its own
                // entry, and every worker is joined before onsets is read.
                for (int run = w; run < runs; run += workers)
                    onsets[static_cast<size_t> (run)] = measure (run == 0 ? 0 : lowestSemitone + run - 1);
            });
        for (auto& worker : team)
            worker.join();
    }

    std::vector<float> result;
    // Each shift's lag minus unison's lag is the delay that shift adds beyond the voice's own.
    // There is one entry per semitone, from lowestSemitone to highestSemitone.
    for (int run = 1; run < runs; ++run)
        result.push_back (onsets[static_cast<size_t> (run)] - onsets[0]);
    return result;

}

} // namespace wrtx
