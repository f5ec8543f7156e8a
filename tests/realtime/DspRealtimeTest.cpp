/*
 * Runs each DSP unit of the plugin under RealtimeScope, so the realtime sanitizer ends the program
 * if processing allocates, locks or waits. Preparation and most setup happen outside the scope, so
 * only the calls made while the scope lives are checked. Block sizes are varied, including 1, odd
 * lengths and lengths on either side of a power of two. Most tests pass just by surviving. A few
 * also check that a unit rested or took over a new response.
 */
#include "dsp/AtRate.h"
#include "dsp/GateEngine.h"
#include "dsp/HallReverb.h"
#include "dsp/RbVoice.h"
#include "dsp/SwellVerb.h"
#include "dsp/airwindows/Registry.h"
#include "dsp/warps/WarpsBridge.h"
#include "tests/realtime/RealtimeScope.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <chrono>
#include <thread>
#include <vector>

TEST (RealtimeSafety, ThePitchVoiceProcessesWithoutAllocatingOrLocking)
{
    // Runs the voice in both modes, since `prepare` is given the live flag and may set things up
    // differently for each.
    for (const auto live : { false, true })
    {
        wrtx::RbVoice voice;
        voice.prepare (48000.0, 1, live);

        std::vector<float> in (4096), out (4096);
        juce::Random random (4);
        for (auto& sample : in)
            sample = random.nextFloat() - 0.5f;

        const float* inputs[] { in.data(), in.data() };
        float* outputs[] { out.data(), nullptr };

        int round = 0;
        for (const auto callSize : { 1, 32, 128, 511, 4096 })
        {
            // What the engine does between calls: a new pitch, a new formant scale.
            voice.setRatio (wrtx::RbVoice::quantizeRatio (std::exp2 ((round++ % 7 - 3) * 2.0 / 12.0)));
            const wrtx::testing::RealtimeScope audioThread;
            voice.setFormantScale (1.0 + 0.1 * round);
            voice.process (inputs, outputs, callSize, true);
        }

        // The stretcher sizes things on first meeting a ratio; the warm-up must have met the worst
        // of them. Ratios from all over the quantised range, in no order, a block each.
        for (int k = 0; k < 300; ++k)
        {
            // The exponent is drawn from [-3, 3), so the ratios cover one eighth to eight times,
            // and the formant scale covers one quarter to four times. Each change is followed by
            // one block of `blockLength` samples, processed inside the scope.
            voice.setRatio (wrtx::RbVoice::quantizeRatio (std::exp2 (random.nextDouble() * 6.0 - 3.0)));
            voice.setFormantScale (std::exp2 (random.nextDouble() * 4.0 - 2.0));
            const wrtx::testing::RealtimeScope audioThread;
            voice.process (inputs, outputs, voice.blockLength(), true);
        }

        // Through a long silence it rests, and the voice wakes it.
        voice.setMayRest (true);
        const std::vector<float> silence (4096, 0.0f);
        const float* quiet[] { silence.data(), silence.data() };
        for (int k = 0; k < 30; ++k)
        {
            const wrtx::testing::RealtimeScope audioThread;
            voice.process (k < 25 ? quiet : inputs, outputs, 4096, true);
        }
        EXPECT_GT (voice.blocksRested(), 0) << (live ? "live" : "normal");
    }
}

TEST (RealtimeSafety, TheFixedRateRunnerProcessesWithoutAllocatingOrLocking)
{
    // The pairs cover raising the rate by a small ratio, doubling it, and lowering it by a factor
    // of four.
    for (const auto& [host, internal] : { std::pair { 44100.0, 48000.0 }, std::pair { 48000.0, 96000.0 }, std::pair { 192000.0, 48000.0 } })
    {
        orveldsp::AtRate runner;
        runner.prepare (host, internal, 60);

        std::vector<float> left (4096, 0.25f), right (4096, -0.25f);
        // 255, 256 and 257 sit on either side of a 256-sample boundary, and 1 and 4096 are the
        // extremes.
        for (const auto blockSize : { 1, 255, 256, 257, 4096 })
        {
            const wrtx::testing::RealtimeScope audioThread;
            // Processes in place; the callback gets each piece at the internal rate and writes the
            // inverted left channel into the right.
            runner.process (left.data(), right.data(), left.data(), right.data(), blockSize,
                            [] (float* l, float* r, int count) { for (int i = 0; i < count; ++i) r[i] = -l[i]; });
        }
    }
}

TEST (RealtimeSafety, TheHallProcessesWithoutAllocatingOrLocking)
{
    for (const auto rate : { 48000.0, 44100.0, 96000.0 })
    {
        orveldsp::HallReverb hall;
        hall.prepare (rate);
        hall.setShape (1.0f, 0.0f, 0.59053034f, 0.0f);

        std::vector<float> left (4096, 0.1f), right (4096, -0.1f);
        int round = 0;
        for (const auto blockSize : { 1, 2, 63, 64, 127, 512, 4096 })
        {
            const wrtx::testing::RealtimeScope audioThread;
            // The decay changes inside the scope on every block, growing by one second each time
            // from 2 s, so a decay update must also stay within the realtime rules.
            hall.setDecay (orveldsp::HallReverb::decayForSeconds (2.0f + static_cast<float> (round++)));
            hall.process (left.data(), right.data(), left.data(), right.data(), blockSize);
        }
    }
}

TEST (RealtimeSafety, TheSwellConvolvesAndTakesOverNewResponsesWithoutAllocatingOrLocking)
{
    wrtx::SwellVerb swell;
    // Starts with one response and then, in every block, requests a different one. Building that
    // response is left to the loader, outside the audio thread.
    swell.prepare (48000.0, 512, { 48000, 0.9 });

    juce::AudioBuffer<float> buffer (2, 512);
    auto processBlocks = [&] (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            buffer.clear();
            // An impulse at the start of each block gives the convolution something to play.
            buffer.setSample (0, 0, 0.5f);
            const wrtx::testing::RealtimeScope audioThread;
            // The request is repeated in each block inside the scope, so asking again for a
            // response already on its way must not allocate either.
            swell.request ({ 48000, 1.2 });
            swell.process (buffer.getReadPointer (0), buffer.getWritePointer (0), buffer.getWritePointer (1), 512);
        }
    };

    processBlocks (4);

    // Let the loader finish the new response, then hand it over and crossfade on the audio thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    // Polls for up to 20 s until the loader reports the new response ready.
    while (! swell.hasPendingResponse() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    ASSERT_TRUE (swell.hasPendingResponse());

    // Gives the audio side up to 40 rounds of four blocks, with short sleeps between rounds. The
    // pending flag going false shows the hand-over finished.
    for (int round = 0; round < 40; ++round)
    {
        processBlocks (4);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));  // the convolution builds its engine meanwhile
    }
    EXPECT_FALSE (swell.hasPendingResponse());
}

TEST (RealtimeSafety, TheGateProcessesWithoutAllocatingOrLocking)
{
    drgate::Engine gate;
    gate.threshold = 45.0;
    // The threshold is set before `resetFor`, so the reset sees it.
    gate.resetFor (48000.0);

    std::vector<double> in (512, 0.01), out1 (512), out2 (512);
    for (int piece = 0; piece < 16; ++piece)
    {
        const wrtx::testing::RealtimeScope audioThread;
        // Clearing `filterReady` before every call sends each piece through whatever `process`
        // does when that flag is down, inside the scope.
        gate.filterReady = false;
        // Sixteen pieces of 32 samples walk through the 512-sample input, with the same data given
        // as both inputs.
        gate.process (in.data() + piece * 32, in.data() + piece * 32, out1.data(), out2.data(), 32);
    }
}

TEST (RealtimeSafety, TheHostedEffectsProcessWithoutAllocatingOrLocking)
{
    for (const auto* name : { "GlitchShifter", "RingModulator" })
    {
        // `create` gives null for a name it does not know, and the assertion stops the test there.
        auto effect = orvelworks::airwindows::create (name, { "Wraithtone", "test" });
        ASSERT_NE (effect, nullptr);
        effect->setSampleRate (48000.0);

        std::vector<float> left (512, 0.2f), right (512, -0.2f);
        float* channels[] { left.data(), right.data() };
        for (int round = 0; round < 8; ++round)
        {
            const wrtx::testing::RealtimeScope audioThread;
            // Each round changes parameter 1 and grows the block by 32 samples, up to 256, which
            // stays within the 512-sample buffers.
            effect->setParameter (1, 0.1f * static_cast<float> (round));
            effect->process (channels, channels, 32 * (round + 1));
        }
    }
}

TEST (RealtimeSafety, TheWarpsBridgeProcessesWithoutAllocatingOrLocking)
{
    for (const auto rate : { 96000.0, 48000.0, 44100.0 })
    {
        wrtx::WarpsBridge bridge;
        bridge.prepare (rate, 512, 1, wrtx::WarpsHost::vocoderDelay(), false);

        const auto params = wrtx::WarpsHost::breathParams();
        std::vector<float> voice (512, 0.1f);
        // 60 and 61 sit on either side of one boundary, and 1 and 512 are the smallest block and
        // the prepared size.
        for (const auto n : { 1, 60, 61, 512 })
        {
            const wrtx::testing::RealtimeScope audioThread;
            bridge.setParams (0, params);
            bridge.process (voice.data(), nullptr, n);
        }
    }
}
