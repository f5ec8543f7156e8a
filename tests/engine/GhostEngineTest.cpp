#include "engine/DelayTable.h"
#include "engine/GhostEngine.h"
#include "engine/PitchVoice.h"
#include "engine/ShiftDelays.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <vector>

#if defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define WRTX_UNDER_THREAD_SANITIZER 1
 #endif
#endif

namespace
{
    GhostSettings dryOnly()
    {
        GhostSettings s;
        s.mix = 0.0f;
        return s;
    }

    // Runs a signal through the engine in host blocks, in place.
    juce::AudioBuffer<float> runThrough (GhostEngine& engine, const juce::AudioBuffer<float>& signal, int hostBlock,
                                         const GhostSettings& settings = {})
    {
        juce::AudioBuffer<float> out (signal);
        for (int start = 0; start < signal.getNumSamples(); start += hostBlock)
        {
            const auto len = std::min (hostBlock, signal.getNumSamples() - start);
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), out.getNumChannels(), start, len);
            engine.process (block, settings);
        }
        return out;
    }

    juce::AudioBuffer<float> silence (int channels, int length)
    {
        juce::AudioBuffer<float> buffer (channels, length);
        buffer.clear();
        return buffer;
    }

    int loudestSample (const juce::AudioBuffer<float>& buffer, int channel)
    {
        int best = 0;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
                best = i;
        return best;
    }

    // A voice-like input: noise phrases with pauses.
    juce::AudioBuffer<float> phrases (int channels, int length, double rate, int seed)
    {
        juce::AudioBuffer<float> buffer (channels, length);
        juce::Random random (seed);
        const auto phrase = static_cast<int> (0.4 * rate);
        for (int i = 0; i < length; ++i)
        {
            const auto on = (i / phrase) % 2 == 0;
            const auto x = on ? (random.nextFloat() - 0.5f) * 0.4f * static_cast<float> (std::sin (2.0 * M_PI * 180.0 * i / rate) + 1.2) : 0.0f;
            for (int ch = 0; ch < channels; ++ch)
                buffer.setSample (ch, i, x);
        }
        return buffer;
    }

    // The bundled voice (48 kHz, mono): a real voice, which leaves the library traces that
    // synthetic signals do not.
    juce::AudioBuffer<float> bundledVoice()
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (WRTX_VOICE_SAMPLE)));
        juce::AudioBuffer<float> voice (1, reader != nullptr ? static_cast<int> (reader->lengthInSamples) : 0);
        if (reader != nullptr)
            reader->read (&voice, 0, voice.getNumSamples(), 0, true, false);
        return voice;
    }

    // One engine prepared per rate and layout for the whole program: preparing measures the pitch
    // voice, which takes seconds.
    GhostEngine& preparedEngine (double rate, int block, int channels, const GhostSettings& settings = {})
    {
        static GhostEngine engine;
        engine.prepare (rate, block, channels, settings);
        return engine;
    }
} // namespace

TEST (GhostEngine, PrepareFallsBackToSaneDefaultsAndClampsTheChunkSize)
{
    auto& engine = preparedEngine (0.0, 0, 0);
    EXPECT_EQ (engine.preparedFor().sampleRate, 48000.0);
    EXPECT_EQ (engine.preparedFor().maxBlock, 512);
    EXPECT_EQ (engine.preparedFor().channels, 1);
    EXPECT_EQ (engine.preparedFor().totalLatency, 96000);
    EXPECT_EQ (engine.preparedFor().loudnessBlock, 480);

    const std::pair<int, int> blocks[] { { 16, 32 }, { 32, 32 }, { 256, 256 }, { 512, 512 }, { 4096, 512 }, { -7, 512 } };
    for (const auto& [asked, used] : blocks)
    {
        engine.prepare (48000.0, asked, 2, {});
        EXPECT_EQ (engine.preparedFor().maxBlock, used) << "asked for " << asked;
    }

    engine.prepare (48000.0, 512, 5, {});
    EXPECT_EQ (engine.preparedFor().channels, 2);
}

TEST (GhostEngine, LatencyIsTwoSecondsUnlessCappedAndTheVoicesDelaysAreKnown)
{
    struct Case { double rate; int cap; int latency; };
    const Case cases[] { { 44100.0, 0, 88200 }, { 48000.0, 0, 96000 }, { 48000.0, 16383, 16383 }, { 48000.0, -1, 96000 } };

    for (const auto& c : cases)
    {
        GhostEngine engine;
        engine.prepare (c.rate, 512, 2, {}, c.cap);
        const auto& setup = engine.preparedFor();
        EXPECT_EQ (setup.totalLatency, c.latency) << c.rate << " Hz, cap " << c.cap;
        EXPECT_EQ (setup.latencyCap, std::max (0, c.cap));
        // The breath layer's and the pitch voice's delays, which the swell's look-ahead gives way to.
        EXPECT_GT (setup.voiceLatency, 0);
        EXPECT_LT (setup.voiceLatency, setup.totalLatency);
    }

    EXPECT_EQ (GhostEngine::latencyFor (22050.25, 0), 44101);  // halves away from zero
}

TEST (GhostEngine, AHostBlockIsCutIntoChunksOfThePreparedSize)
{
    // A 1000-sample block on an engine prepared for 256 is run as chunks of 256, 256, 256 and 232:
    // exactly what the same audio handed in host blocks of those sizes gives (and, under the
    // address sanitizer, nothing written past the prepared buffers).
    GhostSettings settings;
    settings.live = true;  // the sound straight away, no two seconds of silence first
    const auto signal = phrases (2, 4000, 48000.0, 5);

    auto& engine = preparedEngine (48000.0, 256, 2, settings);
    const auto whole = runThrough (engine, signal, 1000, settings);
    engine.prepare (48000.0, 256, 2, settings);
    auto chunked = signal;
    for (int start = 0; start < 4000; start += 1000)
        for (const auto& [offset, length] : { std::pair { 0, 256 }, { 256, 256 }, { 512, 256 }, { 768, 232 } })
        {
            juce::AudioBuffer<float> block (chunked.getArrayOfWritePointers(), 2, start + offset, length);
            engine.process (block, settings);
        }

    double energy = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4000; ++i)
        {
            ASSERT_EQ (whole.getSample (ch, i), chunked.getSample (ch, i)) << "channel " << ch << ", sample " << i;
            energy += static_cast<double> (whole.getSample (ch, i)) * static_cast<double> (whole.getSample (ch, i));
        }
    EXPECT_GT (energy, 1.0);  // the voice came through
}

TEST (GhostEngine, AtMixZeroTheOutputIsTheInputDelayedByTheTotalLatencyTimesInput)
{
    for (const auto channels : { 2, 1 })
    {
        auto settings = dryOnly();
        settings.inputDb = 6.0f;
        auto& engine = preparedEngine (48000.0, 512, channels, settings);
        const auto latency = engine.preparedFor().totalLatency;

        auto signal = silence (channels, latency + 3000);
        juce::AudioBuffer<float> noise (channels, 2000);
        wrtx::testing::fillWithNoise (noise, 7);
        for (int ch = 0; ch < channels; ++ch)
            signal.copyFrom (ch, 100, noise, ch, 0, 2000);

        const auto out = runThrough (engine, signal, 333, settings);
        const auto gain = std::pow (10.0f, 6.0f / 20.0f);
        for (int ch = 0; ch < channels; ++ch)
        {
            EXPECT_EQ (wrtx::testing::firstSampleAbove (out.getReadPointer (ch), out.getNumSamples(), 1.0e-6f), 100 + latency);
            for (int i = 0; i < 2000; ++i)
                ASSERT_EQ (out.getSample (ch, 100 + latency + i), noise.getSample (ch, i) * gain) << "channel " << ch << " sample " << i;
        }
    }
}

TEST (GhostEngine, TheVoiceLeavesAtTheTotalLatencyEngagedAndBypassed)
{
    // The shifter smears a single click over its window, so the arrival is found as the shifter's
    // own delay was: by correlating a noise burst with what comes out.
    GhostSettings settings;
    settings.haunt = 0.0f;
    settings.drift = 0.0f;

    juce::AudioBuffer<float> burst (1, 4800);
    wrtx::testing::fillWithNoise (burst, 12);

    // At 96 kHz the voice runs at 48 behind the fixed-rate runner, whose round trip its delay includes.
    for (const auto& [rate, bypass] : { std::pair { 48000.0, false }, { 48000.0, true }, { 96000.0, false } })
    {
        settings.bypass = bypass;
        GhostEngine engine;
        engine.prepare (rate, 512, 1, settings);
        const auto latency = engine.preparedFor().totalLatency;
        auto signal = silence (1, latency + 8000);
        signal.copyFrom (0, 100, burst, 0, 0, 4800);
        const auto out = runThrough (engine, signal, 512, settings);

        auto bestLag = 0;
        auto best = -1.0;
        for (int lag = latency - 600; lag <= latency + 600; ++lag)
        {
            double c = 0.0;
            for (int i = 0; i < 4800; ++i)
                c += static_cast<double> (burst.getSample (0, i)) * static_cast<double> (out.getSample (0, 100 + lag + i));
            if (c > best)
            {
                best = c;
                bestLag = lag;
            }
        }
        EXPECT_NEAR (bestLag, latency, bypass ? 0 : 2) << (bypass ? "bypassed" : "engaged") << " at " << rate;
    }
}

TEST (GhostEngine, ALoudInputNeverPutsMoreThanMinusOneDecibelOnTheWetSide)
{
    GhostSettings settings;
    settings.inputDb = 24.0f;
    settings.outputDb = 24.0f;
    auto& engine = preparedEngine (48000.0, 512, 2, settings);

    auto loud = phrases (2, 96000 * 2, 48000.0, 3);
    loud.applyGain (20.0f);
    const auto out = runThrough (engine, loud, 512, settings);
    EXPECT_LE (out.getMagnitude (0, 0, out.getNumSamples()), 0.8912509f + 1.0e-6f);
}

TEST (GhostEngine, NonFiniteInputGivesFiniteOutput)
{
    GhostSettings settings;
    settings.whisper = 1.0f;
    settings.type = 2;
    auto& engine = preparedEngine (48000.0, 512, 2, settings);

    auto signal = phrases (2, 48000, 48000.0, 5);
    for (int i = 0; i < 48000; i += 97)
        signal.setSample (i % 2, i, i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity());

    const auto out = runThrough (engine, signal, 512, settings);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << ch << " " << i;
}

TEST (GhostEngine, LiveModeFadesOutWarmsTheShifterAndDropsTheLatency)
{
    GhostSettings settings;
    auto& engine = preparedEngine (48000.0, 480, 1, settings);  // 10 ms chunks
    auto block = phrases (1, 480, 48000.0, 4);
    for (int i = 0; i < 4; ++i)
        engine.process (block, settings);

    // The output fades out within this 10 ms chunk (the output stage's own test holds the fade);
    // the switch waits for the live shifter to warm.
    settings.live = true;
    engine.process (block, settings);
    EXPECT_FALSE (engine.isLive());

    int waited = 480;
    while (! engine.isLive() && waited < 48000)
    {
        engine.process (block, settings);
        waited += 480;
    }
    EXPECT_TRUE (engine.isLive());
    EXPECT_GE (waited, 2880);        // the shifter was fed 60 ms first
    EXPECT_LE (waited, 2880 + 960);

    // Live: what goes in comes out at once (MIX 0 shows the dry path).
    auto dry = dryOnly();
    dry.live = true;
    for (int i = 0; i < 8; ++i)
        engine.process (block, dry);
    auto impulse = silence (1, 480);
    impulse.setSample (0, 7, 0.5f);
    engine.process (impulse, dry);
    EXPECT_EQ (loudestSample (impulse, 0), 7);

    // Leaving live mode needs no warm-up: the switch follows the fade-out.
    dry.live = false;
    engine.process (block, dry);
    engine.process (block, dry);
    EXPECT_FALSE (engine.isLive());
}

TEST (GhostEngine, ShiftDelaysAreMeasuredOncePerRateAndInterpolated)
{
    // Two rates no other test here prepares, and none the build has measured. Under the thread
    // sanitizer, rates above 44.1 kHz: below it the pitch library reads past an array of its own
    // (see the every-rate test below), which that sanitizer's allocator turns into a fault now and then.
#if WRTX_UNDER_THREAD_SANITIZER
    constexpr double rate = 50000.0, otherRate = 64000.0;
#else
    constexpr double rate = 32000.0, otherRate = 24000.0;
#endif
    const auto before = wrtx::ShiftDelays::measurementsRun();
    GhostEngine first, second, third;
    first.prepare (rate, 512, 1, {});
    second.prepare (rate, 512, 1, {});
    EXPECT_EQ (wrtx::ShiftDelays::measurementsRun(), before + 1);
    third.prepare (otherRate, 512, 1, {});
    EXPECT_EQ (wrtx::ShiftDelays::measurementsRun(), before + 2);

    // What the engines were given, from the cache.
    const auto delays = wrtx::ShiftDelays::measuredFor (rate);
    EXPECT_EQ (wrtx::ShiftDelays::measurementsRun(), before + 2);
    ASSERT_EQ (delays.table().size(), 16u);
    EXPECT_EQ (delays.at (0.0), 0.0f);
    EXPECT_EQ (delays.at (-12.0), delays.at (-8.0));
    EXPECT_EQ (delays.at (10.0), delays.at (7.0));
    EXPECT_FLOAT_EQ (delays.at (0.5), 0.5f * (delays.at (0.0) + delays.at (1.0)));
}

TEST (GhostEngine, AtTheCommonRatesTheBuildsMeasurementIsUsedAndEqualsAFreshOne)
{
    if (wrtx::DelayTable::find (48000.0) == nullptr)
        GTEST_SKIP() << "this build measures the delays at run time";

    // 88.2 kHz is left to no other test here, so nothing has cached it yet.
    const auto shiftsBefore = wrtx::ShiftDelays::measurementsRun();
    const auto voiceBefore = wrtx::RbVoice::delayMeasurementsRun();
    GhostEngine engine;
    engine.prepare (88200.0, 512, 2, {});
    EXPECT_EQ (wrtx::ShiftDelays::measurementsRun(), shiftsBefore);
    EXPECT_EQ (wrtx::RbVoice::delayMeasurementsRun(), voiceBefore);

    const auto* built = wrtx::DelayTable::find (88200.0);
    ASSERT_NE (built, nullptr);
    // The voice runs at 44.1 kHz there: the table holds its own delay at that rate.
    EXPECT_EQ (wrtx::RbVoice::knownDelay (44100.0, 1, false), built->voiceDelay);
    EXPECT_GT (wrtx::PitchVoice::latencyAfterPrepare (88200.0), 2 * built->voiceDelay);
    const auto given = wrtx::ShiftDelays::measuredFor (88200.0).table();
    EXPECT_EQ (given, std::vector<float> (built->shifts.begin(), built->shifts.end()));
    EXPECT_EQ (wrtx::ShiftDelays::measure (88200.0), given);

    // Only whole-hertz rates of the table are in it.
    for (const auto other : { 88200.5, 22050.0, 192000.0 })
        EXPECT_EQ (wrtx::DelayTable::find (other), nullptr) << other;
}

TEST (GhostEngine, MetersHoldThePeakSinceTheyWereLastTaken)
{
    auto& engine = preparedEngine (48000.0, 512, 1, dryOnly());
    auto buffer = silence (1, 100);
    buffer.setSample (0, 40, -0.6f);
    engine.process (buffer, dryOnly());

    EXPECT_EQ (engine.inputPeak[0].exchange (0.0f), 0.6f);
    EXPECT_EQ (engine.inputPeak[1].exchange (0.0f), 0.6f);  // mono shows on both sides
    EXPECT_EQ (engine.outputPeak[0].load(), 0.0f);          // still inside the delay

    buffer.clear();
    buffer.setSample (0, 0, 0.2f);
    engine.process (buffer, dryOnly());
    EXPECT_EQ (engine.inputPeak[0].load(), 0.2f);

    engine.reset();
    EXPECT_EQ (engine.inputPeak[0].load(), 0.0f);
}

TEST (GhostEngine, BeforePrepareTheOutputIsSilentAndEmptyBlocksDoNothing)
{
    GhostEngine engine;
    auto buffer = silence (2, 64);
    buffer.setSample (0, 3, 1.0f);
    engine.process (buffer, {});
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);

    auto& prepared = preparedEngine (48000.0, 512, 2);
    juce::AudioBuffer<float> empty (2, 0);
    prepared.process (empty, {});
    juce::AudioBuffer<float> noChannels (0, 64);
    prepared.process (noChannels, {});
    EXPECT_EQ (prepared.inputPeak[0].load(), 0.0f);
}

namespace
{
    // A smooth voice: three partials under a slow swell. Its second difference stays small; a
    // click is a jump, whose second difference is as large as the jump itself.
    juce::AudioBuffer<float> smoothVoice (double rate, int length)
    {
        juce::AudioBuffer<float> voice (1, length);
        for (int i = 0; i < length; ++i)
        {
            const auto t = i / rate;
            const auto envelope = 0.5 + 0.5 * std::sin (2.0 * M_PI * 0.7 * t);
            const auto x = 0.2 * std::sin (2.0 * M_PI * 200.0 * t) + 0.1 * std::sin (2.0 * M_PI * 400.0 * t)
                         + 0.05 * std::sin (2.0 * M_PI * 600.0 * t);
            voice.setSample (0, i, static_cast<float> (x * envelope));
        }
        return voice;
    }

    template <typename Schedule>
    std::vector<float> renderWith (GhostEngine& engine, const juce::AudioBuffer<float>& voice, double rate, Schedule&& schedule)
    {
        std::vector<float> out;
        for (int start = 0; start < voice.getNumSamples(); start += 512)
        {
            const auto len = std::min (512, voice.getNumSamples() - start);
            juce::AudioBuffer<float> block (1, len);
            block.copyFrom (0, 0, voice, 0, start, len);
            engine.process (block, schedule (start / rate));
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + len);
        }
        return out;
    }

    float largestBend (const std::vector<float>& out, double rate, double from, double to)
    {
        auto largest = 0.0f;
        const auto first = std::max<size_t> (2, static_cast<size_t> (from * rate));
        const auto last = std::min (out.size(), static_cast<size_t> (to * rate));
        for (size_t i = first; i < last; ++i)
            largest = std::max (largest, std::abs (out[i] - 2.0f * out[i - 1] + out[i - 2]));
        return largest;
    }
} // namespace

// The bound: around a switch the output may bend no more than three times as sharply as the same
// sound does when nothing changes. The settled sound of these partials bends by about 0.01 per
// sample squared; a click of even -30 dBFS would bend by 0.03 at once.
TEST (GhostEngine, ATypeChangeAndADriftJumpDoNotClick)
{
    constexpr double rate = 48000.0;
    auto& engine = preparedEngine (rate, 512, 1);
    const auto out = renderWith (engine, smoothVoice (rate, static_cast<int> (7 * rate)), rate, [] (double seconds)
    {
        // HAUNT 0: a type change also re-renders the swell, on the loader thread, at a moment that
        // varies from run to run; without it the render is the same every time.
        GhostSettings s;
        s.haunt = 0.0f;
        s.type = seconds < 3.0 ? 0 : 1;         // Ghost, then Banshee
        s.drift = seconds < 4.0 ? 0.5f : 1.0f;  // then a DRIFT jump
        return s;
    });

    // Output time = input time + 2 s.
    // Banshee is brighter than Ghost: each switch is held against the larger of the sounds around it.
    const auto ghost = largestBend (out, rate, 4.0, 4.9);
    const auto banshee = largestBend (out, rate, 5.4, 5.9);
    const auto higher = largestBend (out, rate, 6.4, 6.9);
    ASSERT_GT (ghost, 0.0f);
    EXPECT_LT (largestBend (out, rate, 4.9, 5.3), 3.0f * std::max (ghost, banshee)) << "type change";
    EXPECT_LT (largestBend (out, rate, 5.9, 6.3), 3.0f * std::max (banshee, higher)) << "drift jump";
}

TEST (GhostEngine, SwitchingLiveOnAndOffDoesNotClick)
{
    // DRIFT 0 keeps the live path unshifted, so what is measured is the switch, not the live
    // shifter's own grain.
    constexpr double rate = 48000.0;
    auto& engine = preparedEngine (rate, 512, 1);
    const auto out = renderWith (engine, smoothVoice (rate, static_cast<int> (7 * rate)), rate, [] (double seconds)
    {
        GhostSettings s;
        s.drift = 0.0f;
        s.live = seconds >= 3.0 && seconds < 5.0;
        return s;
    });

    const auto settled = largestBend (out, rate, 2.2, 2.9);
    ASSERT_GT (settled, 0.0f);
    EXPECT_LT (largestBend (out, rate, 2.9, 3.3), 3.0f * settled) << "into live mode";
    EXPECT_LT (largestBend (out, rate, 4.9, 5.3), 3.0f * settled) << "out of live mode";
}

TEST (GhostEngine, PreparedAgainOfflineItSoundsExactlyLikeANewEngine)
{
    // Prepared again at its rate, an engine keeps its warmed pitch voice and only resets it; but
    // the library's reset keeps traces of the voice it shifted, so offline, where a render must
    // not depend on the one before, it takes a new one. Two lines of the bundled voice, one after
    // the other, as a batch renders them: a real voice leaves traces that made the second line
    // come out differently (by -80 dB) where synthetic signals left none.
    constexpr double rate = 48000.0;
    const auto voice = bundledVoice();
    ASSERT_EQ (voice.getNumSamples(), 256368);
    const auto line = [&voice] (int start, int length)
    {
        juce::AudioBuffer<float> buffer (1, length + 3 * 48000);
        buffer.clear();
        buffer.copyFrom (0, 0, voice, 0, start, length);
        return buffer;
    };
    GhostSettings settings;
    settings.haunt = 0.0f;
    settings.space = 0.0f;

    GhostEngine used, fresh;
    used.setOffline (true);
    fresh.setOffline (true);
    used.prepare (rate, 512, 1, settings);
    runThrough (used, line (152217, 58157), 512, settings);
    used.reset();  // as a host releases it
    used.prepare (rate, 512, 1, settings);
    fresh.prepare (rate, 512, 1, settings);

    const auto second = line (54697, 56356);
    const auto fromUsed = runThrough (used, second, 512, settings);
    const auto fromFresh = runThrough (fresh, second, 512, settings);
    ASSERT_GT (fromFresh.getMagnitude (0, fromFresh.getNumSamples()), 0.01f);
    for (int i = 0; i < fromFresh.getNumSamples(); ++i)
        ASSERT_EQ (fromUsed.getSample (0, i), fromFresh.getSample (0, i)) << "sample " << i;
}

TEST (GhostEngine, PreparedAgainAtEveryRateUpAndDownItKeepsRunning)
{
    // What a VST3 host or a standalone does when the session's rate changes: the same engine,
    // prepared again, rate after rate.
    // The runner's filters get shorter designs at 32 and 96 kHz than they ran with before.
#if WRTX_UNDER_THREAD_SANITIZER
    // At 22.05 and 32 kHz the pitch library reads 8 bytes past an array of its own (valgrind
    // shows it in R3Stretcher::analyseChannel); the thread sanitizer's allocator can put that
    // array at the end of its memory, where the read faults now and then. The other trees, and
    // valgrind, take these rates.
    const double rates[] { 44100.0, 192000.0, 96000.0, 48000.0, 44100.0 };
#else
    const double rates[] { 22050.0, 32000.0, 192000.0, 96000.0, 48000.0, 22050.0 };
#endif
    GhostEngine engine;
    for (const auto rate : rates)
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");
        engine.prepare (rate, 512, 2, {});
        auto signal = phrases (2, 6000, rate, 4);
        for (const auto block : { 512, 1, 333 })
        {
            const auto out = runThrough (engine, signal, block);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (out.getSample (ch, i)));
        }
    }
}

TEST (GhostEngine, TheHostsBlockSizeLeavesTheSoundAsItIs)
{
    // The wobble's ratio reaches the Rubber Band voice once per block of its own, the swell's
    // delay follows each piece's shift, the ring modulator glides to its frequency in its first
    // call: any of them tied to the host's buffer would change the sound (and the length of a
    // render's tail) with the block size. Blocks that are no multiple of the pieces, and one below
    // a piece, against 512: the same output, but for rounding.
    constexpr double rate = 48000.0;
    const auto signal = phrases (2, static_cast<int> (3.0 * rate), rate, 6);

    GhostSettings drifting;
    drifting.drift = 0.7f;
    GhostSettings restless;
    restless.type = 2;
    restless.whisper = 0.8f;
    restless.drift = 0.3f;

    for (const auto& [name, settings] : { std::pair { "drifting", drifting }, { "restless", restless } })
    {
        SCOPED_TRACE (name);
        GhostEngine engine;
        engine.prepare (rate, 512, 2, settings);
        const auto reference = runThrough (engine, signal, 512, settings);
        ASSERT_GT (reference.getMagnitude (0, 2 * static_cast<int> (rate), static_cast<int> (rate)), 0.01f);

        for (const auto block : { 441, 1000, 13 })
        {
            SCOPED_TRACE ("block " + juce::String (block));
            engine.prepare (rate, block, 2, settings);
            const auto out = runThrough (engine, signal, block, settings);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    ASSERT_NEAR (out.getSample (ch, i), reference.getSample (ch, i), 1e-5f) << "channel " << ch << " sample " << i;
        }
    }
}
