#include "dsp/SwellVerb.h"
#include "engine/BlockTargets.h"
#include "engine/StageSetup.h"
#include "engine/SwellPath.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    constexpr int lookahead = 4800;  // a short look-ahead keeps the silences short
    constexpr int piece = 32;

    // HAUNT in whole percent, as the engine asks for it.
    wrtx::BlockTargets hauntAt (int percent)
    {
        GhostSettings settings;
        settings.haunt = static_cast<float> (percent) / 100.0f;
        settings.drift = 0.0f;  // no shift: the voice's delay is the whole look-ahead
        auto targets = wrtx::BlockTargets::from (settings);
        targets.swellGain = 1.0f;
        return targets;
    }

    // A swell path at full gain with no pitch shift; the total latency is all look-ahead.
    struct Path
    {
        wrtx::SwellPath path;
        std::vector<double> shifts = std::vector<double> (block / piece, 0.0);
        std::vector<float> voice = std::vector<float> (block), left = std::vector<float> (block), right = std::vector<float> (block);

        explicit Path (int percent)
        {
            wrtx::StageSetup setup;
            setup.sampleRate = rate;
            setup.maxBlock = block;
            setup.totalLatency = lookahead;
            setup.voiceLatency = 0;
            setup.first = hauntAt (percent);
            path.prepare (setup);
            path.setTargets (setup.first, true);
        }

        // One block of the voice through; the swell's left channel comes back.
        std::vector<float> run (const std::vector<float>& input)
        {
            voice = input;
            wrtx::Chunk chunk;
            chunk.n = block;
            chunk.voicePath = voice.data();
            chunk.swellL = left.data();
            chunk.swellR = right.data();
            chunk.shifts = shifts.data();
            chunk.firstPiece = 0;
            chunk.piece = piece;
            path.process (chunk);
            return left;
        }
    };

    std::vector<float> noiseBlock (juce::Random& random)
    {
        std::vector<float> x (block);
        for (auto& sample : x)
            sample = random.nextFloat() - 0.5f;
        return x;
    }

    const std::vector<float> silence (block, 0.0f);
    constexpr int blocksToDrain = (lookahead + 4 * block) / block + 1;
} // namespace

TEST (SwellPath, AfterALongSilenceTheSwellPicksUpAsIfItHadRunAllAlong)
{
    // HAUNT 2 % leaves most of the response silent ahead of the swell: the voice is silent for
    // blocks before any swell comes out of the convolution, which must not stop it.
    for (const auto amount : { 2, 50 })
    {
        Path path (amount);
        wrtx::SwellVerb reference;  // the same convolution, never stopped
        reference.prepare (rate, block, { lookahead, hauntAt (amount).swellSeconds });

        juce::Random random (5);
        std::vector<std::vector<float>> voice { noiseBlock (random) };
        for (int b = 0; b < 3 * blocksToDrain; ++b)
            voice.push_back (silence);
        for (int b = 0; b < 2 * blocksToDrain; ++b)
            voice.push_back (noiseBlock (random));

        auto loudest = 0.0f;
        for (size_t b = 0; b < voice.size(); ++b)
        {
            const auto out = path.run (voice[b]);

            juce::AudioBuffer<float> expected (2, block);
            reference.process (voice[b].data(), expected.getWritePointer (0), expected.getWritePointer (1), block);

            for (int i = 0; i < block; ++i)
            {
                loudest = std::max (loudest, std::abs (out[static_cast<size_t> (i)]));
                ASSERT_NEAR (out[static_cast<size_t> (i)], expected.getSample (0, i), 1.0e-5f)
                    << "HAUNT " << amount << " % block " << b << " sample " << i;
            }
        }
        EXPECT_GT (loudest, 0.01f) << "HAUNT " << amount;
    }
}

TEST (SwellPath, AResponseAskedForDuringASilenceIsInPlaceWhenTheVoiceReturns)
{
    constexpr int before = 2, after = 50;
    Path path (before);
    juce::Random random (6);
    path.run (noiseBlock (random));
    for (int b = 0; b < 2 * blocksToDrain; ++b)
        path.run (silence);

    // HAUNT moves while all is silent; the host keeps calling in real time.
    path.path.setTargets (hauntAt (after), false);
    for (int b = 0; b < 200; ++b)
    {
        path.run (silence);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    Path fresh (after);
    std::vector<float> impulse (block, 0.0f);
    impulse[0] = 1.0f;
    auto a = path.run (impulse), b = fresh.run (impulse);
    auto loudest = 0.0f;
    for (int k = 0; k < blocksToDrain; ++k)
    {
        for (int i = 0; i < block; ++i)
        {
            loudest = std::max (loudest, std::abs (b[static_cast<size_t> (i)]));
            ASSERT_NEAR (a[static_cast<size_t> (i)], b[static_cast<size_t> (i)], 1.0e-5f) << "block " << k << " sample " << i;
        }
        a = path.run (silence);
        b = fresh.run (silence);
    }
    EXPECT_GT (loudest, 1.0e-4f);
}

TEST (SwellPath, TheLookAheadIsWhatTheTotalLatencyLeavesAfterTheVoicesDelays)
{
    struct Case { int totalLatency; int voiceLatency; int lookahead; };
    const Case cases[] { { 96000, 3000, 93000 }, { 16383, 3000, 13383 }, { 3000, 3000, 1 }, { 2000, 3000, 1 } };
    for (const auto& c : cases)
    {
        wrtx::StageSetup setup;
        setup.sampleRate = rate;
        setup.maxBlock = block;
        setup.totalLatency = c.totalLatency;
        setup.voiceLatency = c.voiceLatency;
        setup.first = hauntAt (50);
        wrtx::SwellPath path;
        path.prepare (setup);
        EXPECT_EQ (path.lookahead(), c.lookahead) << c.totalLatency << " - " << c.voiceLatency;
    }
}
