// The built VST3 and LV2 loaded in-process through JUCE's hosting, as a DAW would load them.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace
{
    struct Format
    {
        const char* formatName;
        const char* identifier;
    };

    void PrintTo (const Format& format, std::ostream* out) { *out << format.formatName; }

    // The module sits in Contents/<architecture>/ inside the bundle.
    const auto vst3Bundle = juce::File (WRTX_VST3_MODULE_DIR).getParentDirectory().getParentDirectory().getFullPathName();

    const Format formats[] { { "VST3", vst3Bundle.toRawUTF8() }, { "LV2", WRTX_LV2_URI } };

    // Some wrappers (LV2) tell the latency through a port that is only written while processing.
    int latencyOnceRunning (juce::AudioPluginInstance& plugin)
    {
        plugin.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> silence (2, 512);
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

        juce::AudioPluginFormat* format() const
        {
            for (int i = 0; i < manager.getNumFormats(); ++i)
                if (manager.getFormat (i)->getName() == GetParam().formatName)
                    return manager.getFormat (i);
            return nullptr;
        }

        std::unique_ptr<juce::AudioPluginInstance> load (juce::PluginDescription& description)
        {
            auto* hostFormat = format();
            if (hostFormat == nullptr)
            {
                ADD_FAILURE() << "no " << GetParam().formatName << " hosting";
                return nullptr;
            }

            // LV2 plug-ins are found by URI among the bundles of the search path.
            if (juce::String (GetParam().formatName) == "LV2")
                hostFormat->searchPathsForPlugins (juce::FileSearchPath (juce::File (WRTX_LV2_BUNDLE).getParentDirectory().getFullPathName()), false);

            juce::OwnedArray<juce::PluginDescription> found;
            hostFormat->findAllTypesForFile (found, GetParam().identifier);
            if (found.size() != 1)
            {
                ADD_FAILURE() << found.size() << " plug-ins found in " << GetParam().identifier;
                return nullptr;
            }

            description = *found[0];
            juce::String error;
            auto instance = manager.createPluginInstance (description, 48000.0, 512, error);
            EXPECT_TRUE (error.isEmpty()) << error;
            return instance;
        }
    };
} // namespace

TEST_P (PluginFormats, TheHostSeesTheProductItsParametersAndItsLatency)
{
    juce::PluginDescription description;
    auto plugin = load (description);
    ASSERT_NE (plugin, nullptr) << "could not load " << GetParam().identifier;

    EXPECT_EQ (description.name, "Palewick Wraithtone Effect");
    EXPECT_EQ (description.manufacturerName, "Orvelworks");
    if (juce::String (GetParam().formatName) == "VST3")  // LV2 hosting reads no version
    {
        EXPECT_EQ (description.version, "1.0.0");
    }
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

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

    // The dry path alone, so that the impulse comes out as it went in.
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (100) == "Mix")
            parameter->setValue (0.0f);

    const auto latency = latencyOnceRunning (*plugin);
    ASSERT_GT (latency, 0);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    int arrival[2] { -1, -1 };

    for (int start = 0; start < latency + 1024; start += 512)
    {
        block.clear();
        if (start == 0)
        {
            block.setSample (0, 5, 1.0f);
            block.setSample (1, 9, -0.5f);
        }
        plugin->processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512 && arrival[ch] < 0; ++i)
                if (std::abs (block.getSample (ch, i)) > 0.25f)
                    arrival[ch] = start + i;
    }

    EXPECT_EQ (arrival[0], 5 + latency);
    EXPECT_EQ (arrival[1], 9 + latency);
    plugin->releaseResources();
}

TEST_P (PluginFormats, TheSavedStateBringsBackEveryValueAndTheProgramInAFreshInstance)
{
    juce::PluginDescription description;
    auto first = load (description);
    ASSERT_NE (first, nullptr);
    first->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> silence (2, 512);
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

    const auto isVst3 = juce::String (GetParam().formatName) == "VST3";  // LV2 hosting shows no programs
    if (isVst3)
    {
        first->setCurrentProgram (8);  // "Spirit / Banshee"
        runBlocks (*first);
    }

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
    const std::map<juce::String, float> expected { { "Type", isVst3 ? 1.0f / 3.0f : 0.0f }, { "Haunt", 0.3f }, { "Space", 0.85f },
                                                   { "Output", 0.25f }, { "Mix", 1.0f }, { "Drift", 0.5f } };
    for (auto* parameter : second->getParameters())
    {
        const auto found = expected.find (parameter->getName (100));
        if (found != expected.end())
        {
            EXPECT_NEAR (parameter->getValue(), found->second, 1e-6f) << found->first;
        }
    }
    if (isVst3)
    {
        EXPECT_EQ (second->getCurrentProgram(), 8);
    }

    first->releaseResources();
    second->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Built, PluginFormats, ::testing::ValuesIn (formats),
                          [] (const auto& test) { return std::string (test.param.formatName); });
