// The stages that have behaviour of their own, each run alone on chunks as the engine runs them.

#include "engine/BlockTargets.h"
#include "engine/BreathLayer.h"
#include "engine/Chunk.h"
#include "engine/OutputStage.h"
#include "engine/RingBlend.h"
#include "engine/StageSetup.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;

    // Two channels with a 480-sample loudness block, which is 10 ms at this rate; the default
    // total latency of 96000 is two seconds.
    wrtx::StageSetup specFor (int maxBlock, int totalLatency = 96000)
    {
        wrtx::StageSetup setup;
        setup.sampleRate = rate;
        setup.maxBlock = maxBlock;
        setup.channels = 2;
        setup.loudnessBlock = 480;
        setup.totalLatency = totalLatency;
        return setup;
    }

    wrtx::BlockTargets targetsFor (const GhostSettings& settings) { return wrtx::BlockTargets::from (settings); }

    // The engine's scratch buffers for one chunk size, with a chunk that names them.
    struct Scratch
    {
        explicit Scratch (int size) : n (size) {}

        // n is declared before the buffers so that buffer() sees the size when they are
        // initialised; every buffer starts at zero except mute, which starts at 1.
        int n;
        std::vector<float> left = buffer(), right = buffer(), dryL = buffer(), dryR = buffer(), voice = buffer(),
                           mute = std::vector<float> (static_cast<size_t> (n), 1.0f), voiceWithBreath = buffer(),
                           voicePath = buffer(), swellL = buffer(), swellR = buffer(), hallL = buffer(), hallR = buffer(),
                           hallMix = buffer();

        std::vector<float> buffer() const { return std::vector<float> (static_cast<size_t> (n), 0.0f); }

        // The chunk holds raw pointers into the vectors, so it stays valid only while this Scratch
        // lives and no vector is resized.
        wrtx::Chunk chunk (bool live = false)
        {
            wrtx::Chunk c;
            c.n = n;
            c.live = live;
            c.left = left.data();
            c.right = right.data();
            c.dryL = dryL.data();
            c.dryR = dryR.data();
            c.voice = voice.data();
            c.mute = mute.data();
            c.voiceWithBreath = voiceWithBreath.data();
            c.voicePath = voicePath.data();
            c.swellL = swellL.data();
            c.swellR = swellR.data();
            c.hallL = hallL.data();
            c.hallR = hallR.data();
            c.hallMix = hallMix.data();
            return c;
        }
    };

    // Noise phrases of 0.4 s with pauses as long, sample i of a stream.
    float phraseSample (juce::Random& random, long i)
    {
        // 0.4 s is 19200 samples, so i = 20000 falls in phrase 1, which is odd and therefore
        // silent; samples in the on phrases are uniform in [-0.2, 0.2).
        const auto on = (i / static_cast<long> (0.4 * rate)) % 2 == 0;
        return on ? (random.nextFloat() - 0.5f) * 0.4f : 0.0f;
    }
} // namespace

TEST (BreathLayer, WaitsFiftyMillisecondsThenFadesInAndStopsOnceFadedOut)
{
    wrtx::BreathLayer breath;
    breath.prepare (specFor (512));
    breath.reset();
    EXPECT_GT (breath.latency(), 0);  // the vocoder's, which the aligned voice gets too

    Scratch scratch (512);
    juce::Random random (1);
    for (long i = 0; i < 512; ++i)
        scratch.voice[static_cast<size_t> (i)] = phraseSample (random, i);

    GhostSettings settings;
    settings.whisper = 0.4f;
    auto chunk = scratch.chunk();
    // The first setTargets after reset passes true and every later one passes false; at whisper
    // 0.4 the test expects the layer not to be running.
    breath.setTargets (targetsFor (settings), true);
    breath.process (chunk);
    EXPECT_FALSE (breath.isRunning());

    settings.whisper = 0.8f;
    int processed = 0;
    // Five blocks of 512 run here, and the gain is checked after the first four only, since 2048
    // samples lie within 2400, which is 50 ms.
    while (processed < 2400)
    {
        breath.setTargets (targetsFor (settings), false);
        breath.process (chunk);
        processed += 512;
        if (processed <= 2400)
        {
            EXPECT_EQ (breath.gainNow(), 0.0f) << processed;
        }
    }
    EXPECT_TRUE (breath.isRunning());

    for (int i = 0; i < 3; ++i)
    {
        breath.setTargets (targetsFor (settings), false);
        breath.process (chunk);
    }
    // Three more blocks after the wait bring the gain to its full 0.6.
    EXPECT_FLOAT_EQ (breath.gainNow(), 0.6f);

    settings.whisper = 0.4f;
    // Back at whisper 0.4, four blocks fade the gain to zero and the layer stops running.
    for (int i = 0; i < 4; ++i)
    {
        breath.setTargets (targetsFor (settings), false);
        breath.process (chunk);
    }
    EXPECT_EQ (breath.gainNow(), 0.0f);
    EXPECT_FALSE (breath.isRunning());
}

TEST (RingBlend, RestlessRampsTheRingInAndOutOver20Milliseconds)
{
    wrtx::RingBlend ring;
    ring.prepare (specFor (512));
    ring.reset();
    Scratch scratch (512);
    auto chunk = scratch.chunk();

    GhostSettings settings;
    ring.setTargets (targetsFor (settings), true);
    ring.process (chunk);
    EXPECT_EQ (ring.mixNow(), 0.0f);

    settings.type = 2;
    // A 20 ms ramp is 960 samples, so one 512 block leaves the mix part-way and a second block, at
    // 1024 samples, reaches restlessRing.
    ring.setTargets (targetsFor (settings), false);
    ring.process (chunk);
    EXPECT_GT (ring.mixNow(), 0.0f);
    EXPECT_LT (ring.mixNow(), wrtx::BlockTargets::restlessRing);
    ring.process (chunk);
    EXPECT_FLOAT_EQ (ring.mixNow(), wrtx::BlockTargets::restlessRing);

    settings.type = 0;
    // Back at type 0, the ring ramps down over the same two blocks.
    ring.setTargets (targetsFor (settings), false);
    for (int i = 0; i < 2; ++i)
        ring.process (chunk);
    EXPECT_EQ (ring.mixNow(), 0.0f);
}

TEST (OutputStage, TheLiveSwitchFadesTheWholeOutputOutWithinTenMillisecondsAndBackIn)
{
    wrtx::OutputStage output;
    // Block size and total latency are both 480, which is 10 ms; with mix 0, only the dry side
    // reaches the output.
    output.prepare (specFor (480, 480));
    output.reset();

    GhostSettings dryOnly;
    dryOnly.mix = 0.0f;
    output.setTargets (targetsFor (dryOnly), true);

    Scratch scratch (480);
    const auto run = [&]
    {
        std::fill (scratch.dryL.begin(), scratch.dryL.end(), 0.5f);
        std::fill (scratch.dryR.begin(), scratch.dryR.end(), 0.5f);
        auto chunk = scratch.chunk (true);  // live: the dry side undelayed
        output.process (chunk);
    };

    run();
    EXPECT_FLOAT_EQ (scratch.left[479], 0.5f);

    output.fadeOut();
    EXPECT_TRUE (output.isFadingOut());
    run();
    // Within one 480-sample block the fade starts near full, is below about half by the midpoint
    // and reaches exactly zero on both channels by the last sample.
    EXPECT_GT (scratch.left[0], 0.49f);
    EXPECT_LT (scratch.left[240], 0.26f);
    EXPECT_EQ (scratch.left[479], 0.0f);
    EXPECT_EQ (scratch.right[479], 0.0f);
    EXPECT_TRUE (output.isFadedOut());

    // Fading in clears isFadingOut at once, and one block restores the full 0.5.
    output.fadeIn();
    EXPECT_FALSE (output.isFadingOut());
    run();
    EXPECT_FLOAT_EQ (scratch.left[479], 0.5f);
    EXPECT_FALSE (output.isFadedOut());
}

TEST (OutputStage, TheLevelMatchFollowsPhrasesAndSilenceLeavesItWhereItWas)
{
    // The wet side at half the dry's level: the match settles near x2 while phrases come, and a
    // silence, which would drag an average anywhere, moves it no more.
    constexpr int block = 480;
    wrtx::OutputStage output;
    output.prepare (specFor (block, block));
    output.reset();
    output.setTargets (targetsFor ({}), true);
    const auto start = output.levelMatch();

    Scratch scratch (block);
    juce::Random random (6);
    // sample keeps counting across calls to run, so the phrase timing and the random stream carry
    // on rather than restart.
    long sample = 0;
    const auto run = [&] (double seconds, bool speaking)
    {
        // Integer division rounds down to whole blocks: 4 s is 400 blocks of 480.
        for (int b = 0; b < static_cast<int> (seconds * rate) / block; ++b)
        {
            for (size_t i = 0; i < static_cast<size_t> (block); ++i, ++sample)
            {
                const auto x = speaking ? phraseSample (random, sample) : 0.0f;
                scratch.dryL[i] = scratch.dryR[i] = x;
                // The swell gets half the dry signal on both channels, and the test expects
                // levelMatch to settle near 2 for that.
                scratch.swellL[i] = scratch.swellR[i] = 0.5f * x;
            }
            auto chunk = scratch.chunk();
            output.process (chunk);
        }
    };

    run (4.0, true);
    run (1.0, false);  // the last phrase crosses the dry side's delay
    const auto matched = output.levelMatch();
    EXPECT_NE (matched, start);
    EXPECT_NEAR (matched, 2.0f, 0.15f);

    // Three more seconds of silence must leave the match exactly where it was.
    run (3.0, false);
    EXPECT_FLOAT_EQ (output.levelMatch(), matched);
}
