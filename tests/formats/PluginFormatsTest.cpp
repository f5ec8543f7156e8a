// The built VST3 and LV2 loaded in-process through JUCE's hosting, as a DAW would load them.

#include "tests/formats/BuiltPlugin.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/ToleratedAssertions.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <thread>
#include <vector>

namespace
{
    // On Linux the VST3 wrapper runs the plug-in's message loop on a thread of its own while no
    // editor is open, and tells the host of a new latency (restartComponent) from there; the
    // framework's own host expects that call on its UI thread and asserts.
    const auto restartFromThePluginsMessageThread = wrtx::testing::tolerateAssertion (
        "juce_VST3PluginFormat.cpp:3635", "the VST3 wrapper calls restartComponent from its own message thread on Linux");

    using Format = wrtx::testing::BuiltPlugin;

    // The framework's LV2 host reads the latency port only after a block has run.
    int latencyOnceRunning (juce::AudioPluginInstance& plugin)
    {
        plugin.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> silence (plugin.getTotalNumOutputChannels(), 512);
        silence.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (silence, midi);
        return plugin.getLatencySamples();
    }

    class PluginFormats : public ::testing::TestWithParam<Format>
    {
    protected:
        juce::AudioPluginFormatManager manager;

        void SetUp() override { manager.addDefaultFormats(); }

        std::unique_ptr<juce::AudioPluginInstance> load (juce::PluginDescription& description)
        {
            juce::String error;
            auto instance = GetParam().load (manager, description, error);
            EXPECT_TRUE (error.isEmpty()) << error;
            return instance;
        }
    };
} // namespace

TEST_P (PluginFormats, TheHostSeesTheProductItsParametersAndItsLatency)
{
    juce::PluginDescription description;
    auto plugin = load (description);
    ASSERT_NE (plugin, nullptr) << "could not load " << GetParam().identifier();

    EXPECT_EQ (description.name, GetParam().channels == 1 ? "Palewick Wraithtone Effect Mono" : "Palewick Wraithtone Effect");
    EXPECT_EQ (description.manufacturerName, "Orvelworks");
    if (juce::String (GetParam().formatName) == "VST3")  // LV2 hosting reads no version
    {
        EXPECT_EQ (description.version, "1.0.0");
    }
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, GetParam().channels);
    EXPECT_EQ (description.numOutputChannels, GetParam().channels);

    juce::StringArray names;
    for (auto* parameter : plugin->getParameters())
        names.add (parameter->getName (100));
    for (const auto* name : { "Haunt", "Whisper", "Drift", "Space", "Type", "Live", "Mix", "Input", "Output", "Bypass" })
        EXPECT_TRUE (names.contains (name)) << name << " missing from " << names.joinIntoString (", ");

    EXPECT_EQ (latencyOnceRunning (*plugin), 96000);
    plugin->releaseResources();
}

TEST_P (PluginFormats, AnImpulseComesOutExactlyTheReportedLatencyLater)
{
    juce::PluginDescription description;
    auto plugin = load (description);
    ASSERT_NE (plugin, nullptr);

    const auto latency = latencyOnceRunning (*plugin);
    ASSERT_GT (latency, 0);

    // The dry path alone, so that the impulse comes out as it went in. Set once prepared: the
    // framework's LV2 host makes a new instance in every prepare, from the ports' values as they
    // were when it last ran, and a value set before would be lost there.
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (100) == "Mix")
            parameter->setValue (0.0f);

    const auto channels = GetParam().channels;
    juce::AudioBuffer<float> block (channels, 512);
    juce::MidiBuffer midi;
    const int sent[2] { 5, 9 };
    int arrival[2] { -1, -1 };

    for (int start = 0; start < latency + 1024; start += 512)
    {
        block.clear();
        if (start == 0)
            for (int ch = 0; ch < channels; ++ch)
                block.setSample (ch, sent[ch], ch == 0 ? 1.0f : -0.5f);
        plugin->processBlock (block, midi);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 512 && arrival[ch] < 0; ++i)
                if (std::abs (block.getSample (ch, i)) > 0.25f)
                    arrival[ch] = start + i;
    }

    for (int ch = 0; ch < channels; ++ch)
    {
        EXPECT_EQ (arrival[ch], sent[ch] + latency) << "channel " << ch;
    }
    plugin->releaseResources();
}

TEST_P (PluginFormats, TheSavedStateBringsBackEveryValueAndTheProgramInAFreshInstance)
{
    juce::PluginDescription description;
    auto first = load (description);
    ASSERT_NE (first, nullptr);
    first->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> silence (GetParam().channels, 512);
    juce::MidiBuffer midi;
    auto runBlocks = [&] (juce::AudioPluginInstance& plugin)
    {
        // Some wrappers pass parameter and program changes on while processing.
        for (int i = 0; i < 4; ++i)
        {
            silence.clear();
            plugin.processBlock (silence, midi);
        }
    };

    // A factory preset as the host's program (the LV2 host lists the bundle's presets in an order
    // of its own, so it is found by its name).
    const auto isVst3 = juce::String (GetParam().formatName) == "VST3";
    int banshee = -1;
    for (int program = 0; program < first->getNumPrograms(); ++program)
        if (first->getProgramName (program) == "Spirit / Banshee")
            banshee = program;
    EXPECT_EQ (first->getNumPrograms(), 14);
    ASSERT_GE (banshee, 0);
    if (isVst3)
    {
        EXPECT_EQ (banshee, 8);
    }
    first->setCurrentProgram (banshee);
    runBlocks (*first);

    for (auto* parameter : first->getParameters())
    {
        const auto name = parameter->getName (100);
        if (name == "Haunt")
            parameter->setValueNotifyingHost (0.3f);
        else if (name == "Space")
            parameter->setValueNotifyingHost (0.85f);
        else if (name == "Output")
            parameter->setValueNotifyingHost (0.25f);
    }

    runBlocks (*first);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    juce::PluginDescription again;
    auto second = load (again);
    ASSERT_NE (second, nullptr);
    second->prepareToPlay (48000.0, 512);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    runBlocks (*second);

    // The three knobs turned, the rest at their defaults (or Banshee's, through the program).
    const std::map<juce::String, float> expected { { "Type", 1.0f / 3.0f }, { "Haunt", 0.3f }, { "Space", 0.85f },
                                                   { "Output", 0.25f }, { "Mix", 1.0f }, { "Drift", 0.5f } };
    for (auto* parameter : second->getParameters())
    {
        const auto found = expected.find (parameter->getName (100));
        if (found != expected.end())
        {
            EXPECT_NEAR (parameter->getValue(), found->second, 1e-6f) << found->first;
        }
    }
    if (isVst3)  // the LV2 host keeps the preset it applied itself, not the plug-in's
    {
        EXPECT_EQ (second->getCurrentProgram(), banshee);
    }

    first->releaseResources();
    second->releaseResources();
}

//==============================================================================
// Conformance: what the standard plug-in validators do at their strictest, through the binaries.
namespace
{
    juce::AudioPluginInstance::BusesLayout layoutOf (const juce::AudioChannelSet& set)
    {
        juce::AudioPluginInstance::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        return layout;
    }

    // Runs `total` samples in blocks whose sizes cycle through `sizes`; false at the first
    // output sample that is not finite.
    bool runsFinite (juce::AudioPluginInstance& plugin, int channels, int total, std::initializer_list<int> sizes, float level = 0.3f)
    {
        juce::MidiBuffer midi;
        juce::Random random (3);
        auto sizeIt = sizes.begin();
        for (int done = 0; done < total;)
        {
            const auto n = std::min (*sizeIt, total - done);
            if (++sizeIt == sizes.end())
                sizeIt = sizes.begin();
            juce::AudioBuffer<float> block (channels, n);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    block.setSample (ch, i, level * (random.nextFloat() - 0.5f));
            plugin.processBlock (block, midi);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    if (! std::isfinite (block.getSample (ch, i)))
                        return false;
            done += n;
        }
        return true;
    }

    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const char* name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (100) == name)
                return parameter;
        return nullptr;
    }
} // namespace

TEST_P (PluginFormats, EveryBlockSizeFromOneTo4096AndVaryingBlocksInMonoAndStereo)
{
    juce::PluginDescription description;
    auto plugin = load (description);
    ASSERT_NE (plugin, nullptr);

    for (const auto& set : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        SCOPED_TRACE (set.getDescription());
        plugin->releaseResources();
        if (! plugin->setBusesLayout (layoutOf (set)))
        {
            // An LV2 plug-in's ports are fixed by its data: the bundle has a mono and a stereo one.
            EXPECT_EQ (juce::String (GetParam().formatName), "LV2");
            EXPECT_NE (set.size(), GetParam().channels);
            continue;
        }
        const auto channels = set.size();

        for (const auto hostBlock : { 1, 2, 17, 64, 256, 511, 1024, 4096 })
        {
            plugin->prepareToPlay (48000.0, hostBlock);
            EXPECT_TRUE (runsFinite (*plugin, channels, std::max (hostBlock * 3, 600), { hostBlock })) << hostBlock;
            plugin->releaseResources();
        }

        // Hosts that send less than they announced, differently on every call.
        plugin->prepareToPlay (48000.0, 1024);
        EXPECT_TRUE (runsFinite (*plugin, channels, 20000, { 1024, 1, 700, 13, 1024, 0, 255 }));
        plugin->releaseResources();
    }
}

TEST_P (PluginFormats, TheStateComesBackByteForByteThroughAFreshInstance)
{
    juce::PluginDescription description;
    auto first = load (description);
    ASSERT_NE (first, nullptr);
    first->prepareToPlay (48000.0, 512);
    parameterNamed (*first, "Haunt")->setValueNotifyingHost (0.71f);
    parameterNamed (*first, "Type")->setValueNotifyingHost (1.0f);
    parameterNamed (*first, "Input")->setValueNotifyingHost (0.2f);
    ASSERT_TRUE (runsFinite (*first, GetParam().channels, 2048, { 512 }));

    juce::MemoryBlock saved;
    first->getStateInformation (saved);

    auto second = load (description);
    ASSERT_NE (second, nullptr);
    second->prepareToPlay (48000.0, 512);
    second->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_TRUE (runsFinite (*second, GetParam().channels, 2048, { 512 }));

    juce::MemoryBlock again;
    second->getStateInformation (again);
    EXPECT_EQ (again, saved);

    // Garbage from a host changes nothing and harms nothing.
    juce::MemoryBlock garbage (777);
    juce::Random (4).fillBitsRandomly (garbage.getData(), garbage.getSize());
    second->setStateInformation (garbage.getData(), static_cast<int> (garbage.getSize()));
    second->setStateInformation (nullptr, 0);
    EXPECT_TRUE (runsFinite (*second, GetParam().channels, 2048, { 512 }));
    juce::MemoryBlock after;
    second->getStateInformation (after);
    EXPECT_EQ (after, saved);
}

TEST_P (PluginFormats, ParametersChangedFromAnotherThreadWhileAudioRuns)
{
    juce::PluginDescription description;
    auto plugin = load (description);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::thread automation ([&]
    {
        juce::Random random (6);
        const auto& parameters = plugin->getParameters();
        while (running)
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            if (parameter->getName (100) != "Bypass")
                parameter->setValueNotifyingHost (random.nextFloat());
            std::this_thread::yield();
        }
    });

    const auto finite = runsFinite (*plugin, GetParam().channels, 48000 * 4, { 256 });
    running = false;
    automation.join();
    EXPECT_TRUE (finite);
    plugin->releaseResources();
}

TEST_P (PluginFormats, NanInfinityAndSubnormalInputNeverReachTheOutput)
{
    juce::PluginDescription description;
    auto plugin = load (description);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    juce::MidiBuffer midi;
    const float bad[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(), 1.0e-39f };
    for (int round = 0; round < 40; ++round)
    {
        const auto channels = GetParam().channels;
        juce::AudioBuffer<float> block (channels, 512);
        for (int i = 0; i < 512; ++i)
        {
            block.setSample (0, i, bad[(round + i) % 5]);
            if (channels > 1)
                block.setSample (1, i, round % 2 == 0 ? bad[i % 5] : 0.1f);
        }
        plugin->processBlock (block, midi);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (ch, i))) << "round " << round << ", channel " << ch << ", sample " << i;
    }

    // Ordinary audio afterwards still comes out finite.
    EXPECT_TRUE (runsFinite (*plugin, GetParam().channels, 48000, { 512 }));
    plugin->releaseResources();
}

TEST_P (PluginFormats, OpenedAndClosedManyTimes)
{
    for (int round = 0; round < 8; ++round)
    {
        juce::PluginDescription description;
        auto plugin = load (description);
        ASSERT_NE (plugin, nullptr) << round;
        if (round % 3 == 0)
            continue;  // some never run at all
        plugin->prepareToPlay (round % 2 == 0 ? 44100.0 : 48000.0, 128);
        ASSERT_TRUE (runsFinite (*plugin, GetParam().channels, 1024, { 128 }));
        if (round % 4 != 1)
            plugin->releaseResources();  // and some are destroyed while prepared
    }
}

namespace
{
    // Where a unit impulse sent at sample `at` comes out of the plug-in at its present setting
    // (-1 if not within `limit` samples), sent through blocks of `block` samples.
    int arrivalOfAnImpulse (juce::AudioPluginInstance& plugin, int block, int at, int limit)
    {
        juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), block);
        juce::MidiBuffer midi;
        for (int start = 0; start < limit; start += block)
        {
            buffer.clear();
            if (at >= start && at < start + block)
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.setSample (ch, at - start, 1.0f);
            plugin.processBlock (buffer, midi);
            for (int i = 0; i < block; ++i)
                if (std::abs (buffer.getSample (0, i)) > 0.25f)
                    return start + i;
        }
        return -1;
    }

    // The VST3 wrapper tells the host of a new latency from the plug-in's message thread, shortly
    // after the prepare; the host's message loop then picks it up.
    bool hostLearnsTheLatency (juce::AudioPluginInstance& plugin, int expected)
    {
        return wrtx::testing::runMessagesUntil ([&] { return plugin.getLatencySamples() == expected; }, std::chrono::seconds (2));
    }
} // namespace

TEST_P (PluginFormats, PreparedAgainAtEveryRateUpAndDownItRunsAndItsLatencyMatchesTheAudio)
{
    juce::PluginDescription description;
    auto plugin = load (description);
    ASSERT_NE (plugin, nullptr);

    // The dry path shows the latency. Set while running: the framework's LV2 host makes a new
    // instance at every prepare from the values its ports held when it last ran.
    latencyOnceRunning (*plugin);
    parameterNamed (*plugin, "Mix")->setValueNotifyingHost (0.0f);
    ASSERT_TRUE (runsFinite (*plugin, GetParam().channels, 512, { 512 }));

    const double up[] { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    std::vector<double> rates (std::begin (up), std::end (up));
    rates.insert (rates.end(), std::rbegin (up) + 1, std::rend (up));
    const int blocks[] { 4096, 1, 333, 64, 1024 };

    for (size_t step = 0; step < rates.size(); ++step)
    {
        const auto rate = rates[step];
        const auto block = blocks[step % std::size (blocks)];
        SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (block));
        plugin->releaseResources();
        plugin->prepareToPlay (rate, block);
        ASSERT_TRUE (runsFinite (*plugin, GetParam().channels, std::max (block * 4, static_cast<int> (rate / 20)), { block, std::max (1, block / 3) }));

        // At the lowest rate straight after the load at 48 kHz, and at 32 kHz on the way down, the
        // impulse comes out where the reported latency says (two runs of two seconds keep it short).
        if (step == 0 || step + 2 == rates.size())
        {
            plugin->reset();
            const auto expected = static_cast<int> (std::round (2.0 * rate));
            EXPECT_TRUE (hostLearnsTheLatency (*plugin, expected)) << plugin->getLatencySamples();
            const auto latency = plugin->getLatencySamples();
            EXPECT_EQ (arrivalOfAnImpulse (*plugin, block, 100, latency + 2 * block + 100), latency + 100);
        }
    }
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Built, PluginFormats, ::testing::ValuesIn (wrtx::testing::builtFormats),
                          [] (const auto& test) { return test.param.label(); });
