/*
 * Checks a LoudnessMeter against libebur128 in momentary mode. Both are fed the same synthetic
 * speech-like signal in the same call sizes, and on every fifth call each is asked for the mean
 * power over several windows, which must agree to a relative 1e-9. A second test covers the edge
 * cases: windows too long or of zero length, a recreate that clears history, and a meter that was
 * never recreated.
 */
#include "engine/LoudnessMeter.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
    // The library the meter replaces, read the way the engine used to read it.
    struct Reference
    {
        // One channel in momentary mode; the unique_ptr pairs the state with destroy, so the state
        // is freed when the Reference goes.
        explicit Reference (unsigned long rate) : state (ebur128_init (1, rate, EBUR128_MODE_M), &destroy) {}

        void add (const float* x, int n) { ebur128_add_frames_float (state.get(), x, static_cast<size_t> (n)); }

        double powerOver (unsigned long ms) const
        {
            double loudness = 0.0;
            // A failed read, such as a window longer than the state keeps, and a non-finite
            // loudness, as on pure silence, both read as zero power.
            if (ebur128_loudness_window (state.get(), ms, &loudness) != EBUR128_SUCCESS || ! std::isfinite (loudness))
                return 0.0;
            // Undoes the BS.1770 loudness formula to get mean-square power: a reading of -20.691
            // LUFS gives 10^(-20/10) = 0.01.
            return std::pow (10.0, (loudness + 0.691) / 10.0);
        }

        static void destroy (ebur128_state* s) { ebur128_destroy (&s); }
        std::unique_ptr<ebur128_state, decltype (&destroy)> state;
    };

    // Speech-like material: noise bursts and a tone at changing levels, with real silences between.
    std::vector<float> material (unsigned long rate)
    {
        std::mt19937 random (7);
        std::normal_distribution<float> noise (0.0f, 0.2f);
        std::vector<float> x (static_cast<size_t> (rate) * 3, 0.0f);
        for (size_t i = 0; i < x.size(); ++i)
        {
            const auto t = static_cast<double> (i) / static_cast<double> (rate);
            // Each 0.9 s cycle sounds for its first 0.55 s and is silent for the last 0.35 s, and
            // the noise grows with the position in the phrase.
            const auto phrase = std::fmod (t, 0.9);
            if (phrase < 0.55)
                x[i] = noise (random) * static_cast<float> (phrase) + 0.3f * static_cast<float> (std::sin (2.0 * 3.14159265 * 220.0 * t));
        }
        return x;
    }
} // namespace

TEST (LoudnessMeter, ReadsWhatLibebur128ReadsAtEveryRateWindowAndCallSize)
{
    struct Case { unsigned long rate; int call; };
    const Case cases[] { { 22050, 220 }, { 44100, 441 }, { 48000, 480 }, { 48000, 37 }, { 48000, 1024 },
                         { 96000, 960 }, { 192000, 1920 } };

    for (const auto& [rate, call] : cases)
    {
        const auto x = material (rate);
        wrtx::LoudnessMeter meter;
        meter.recreate (rate);
        Reference reference (rate);

        int readings = 0;
        for (size_t at = 0, calls = 0; at < x.size(); at += static_cast<size_t> (call), ++calls)
        {
            // Only the last call is short: at 48000 Hz and 1024 per call, 144000 samples give 140
            // full calls and a final call of 640.
            const auto n = std::min (call, static_cast<int> (x.size() - at));
            meter.add (x.data() + at, n);
            reference.add (x.data() + at, n);
            if (calls % 5 != 0)
                continue;

            for (const unsigned long ms : { 1ul, 10ul, 100ul, 300ul, 400ul })
            {
                const auto expected = reference.powerOver (ms);
                const auto got = meter.powerOver (ms);
                if (expected == 0.0)
                    EXPECT_EQ (got, 0.0) << rate << " Hz, " << call << " per call, " << ms << " ms at " << at;
                else
                    EXPECT_NEAR (got / expected, 1.0, 1e-9) << rate << " Hz, " << call << " per call, " << ms << " ms at " << at;
                ++readings;
            }
        }
        EXPECT_GT (readings, 100);
    }
}

TEST (LoudnessMeter, WindowsItCannotReadAreZeroAndARecreatedMeterForgets)
{
    wrtx::LoudnessMeter meter;
    meter.recreate (48000);
    const std::vector<float> loud (48000, 0.5f);
    meter.add (loud.data(), static_cast<int> (loud.size()));

    EXPECT_GT (meter.powerOver (400), 0.0);
    EXPECT_EQ (meter.powerOver (401), 0.0);  // longer than the meter keeps
    EXPECT_EQ (meter.powerOver (0), 0.0);

    meter.recreate (48000);
    EXPECT_EQ (meter.powerOver (400), 0.0);

    wrtx::LoudnessMeter unprepared;
    unprepared.add (loud.data(), 100);
    EXPECT_EQ (unprepared.powerOver (10), 0.0);
}
