/*
 * Drives WRTXProcessor the way a host would: identity, accepted bus layouts, latency and tail
 * reporting, reading raw parameter values into a settings struct, preparation, and the delay of
 * the dry path. The helpers build one-in, one-out layouts, flip the live switch through the host
 * path, and create processors under a chosen wrapper type. The tests combine three inputs to the
 * latency: the sample rate given to prepareToPlay, the live switch (no latency while it is on),
 * and a cap set only under the AAX wrapper. One test runs processBlock on its own thread to show
 * that a latency change found there reaches listeners only later, from the message thread.
 */
#include "plugin/PluginProcessor.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
    using Layout = juce::AudioProcessor::BusesLayout;

    // One input bus and one output bus, the shape that isBusesLayoutSupported and setBusesLayout
    // are asked about here.
    Layout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        Layout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    }

    void setLive (WRTXProcessor& processor, bool on)
    {
        // setValueNotifyingHost runs the parameter's listeners, unlike storing to the raw value.
        // That is why the latency tests see the change at once.
        processor.getParameterTree().getParameter ("live")->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    // Builds a processor as a host of the given plug-in format would.
    std::unique_ptr<WRTXProcessor> createFor (juce::AudioProcessor::WrapperType wrapper)
    {
        // The wrapper type is read by the next processor constructed. Resetting it afterwards
        // keeps later processors at Undefined.
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        auto processor = std::make_unique<WRTXProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    }
} // namespace

TEST (PluginProcessor, IdentifiesItselfToTheHost)
{
    WRTXProcessor processor;
    EXPECT_EQ (processor.getName(), "Palewick Wraithtone Effect");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    // With no layout set, the processor is stereo in and stereo out.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (PluginProcessor, AcceptsOnlyMonoToMonoAndStereoToStereo)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool supported; };
    // Only matching mono or stereo pairs pass. Mismatched widths, surround and disabled buses are
    // all refused.
    const Case cases[] {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::disabled(), false },
    };

    WRTXProcessor processor;
    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (layoutOf (c.in, c.out)), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST (PluginProcessor, ReportsTwoSecondsOfLatencyAtEveryRateAndNoneInLiveMode)
{
    WRTXProcessor processor;
    // Two seconds at 48 kHz, the rate assumed before prepareToPlay has given one.
    EXPECT_EQ (processor.getLatencySamples(), 96000);  // before any preparation

    // Latency is always two seconds of samples: 44100 gives 88200 and 96000 gives 192000.
    const std::pair<double, int> rates[] { { 44100.0, 88200 }, { 48000.0, 96000 }, { 96000.0, 192000 } };
    for (const auto& [rate, latency] : rates)
    {
        processor.prepareToPlay (rate, 512);
        EXPECT_EQ (processor.getLatencySamples(), latency) << rate;

        setLive (processor, true);  // the listener reports it at once, no audio block needed
        EXPECT_EQ (processor.getLatencySamples(), 0) << rate;

        setLive (processor, false);
        EXPECT_EQ (processor.getLatencySamples(), latency) << rate;
    }
}

TEST (PluginProcessor, ALiveChangeByAutomationReachesTheHostFromTheMessageThreadSoonAfter)
{
    WRTXProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    // Records, for each latency-change notification, whether it arrived on the message thread.
    // Other processor changes are ignored.
    struct LatencyWatcher final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                onMessageThread.push_back (juce::MessageManager::existsAndIsCurrentThread());
        }
        std::vector<bool> onMessageThread;
    } watcher;
    processor.addListener (&watcher);

    // A host may write the raw value without any listener running, and the audio block sees it.
    processor.getParameterTree().getRawParameterValue ("live")->store (1.0f);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    // A plain std::thread is not the message thread, so any report sent from inside processBlock
    // would push false.
    std::thread audioThread ([&] { processor.processBlock (buffer, midi); });
    audioThread.join();

    EXPECT_TRUE (watcher.onMessageThread.empty());  // nothing was reported from the audio thread
    // The audio block only marks the report as due; sending it is left for later.
    EXPECT_TRUE (processor.isLatencyReportDue());

    // Pumps messages until the processor applies zero latency. Afterwards the watcher must hold
    // exactly one entry, and it must be true.
    EXPECT_TRUE (wrtx::testing::runMessagesUntil ([&] { return processor.getLatencySamples() == 0; }));
    EXPECT_EQ (watcher.onMessageThread, std::vector<bool> { true });
    processor.removeListener (&watcher);
}

TEST (PluginProcessor, UnderAaxTheLatencyIsCappedAndTheTailFollows)
{
    auto aax = createFor (juce::AudioProcessor::wrapperType_AAX);
    // Under AAX the latency is held at 16383 both before and after prepare, and the engine itself
    // is prepared with that total rather than 96000.
    EXPECT_EQ (aax->getLatencyCap(), 16383);
    EXPECT_EQ (aax->getLatencySamples(), 16383);
    aax->prepareToPlay (48000.0, 512);
    EXPECT_EQ (aax->getLatencySamples(), 16383);
    EXPECT_EQ (aax->getEngine().preparedFor().totalLatency, 16383);
    // The tail is the latency in seconds plus 12.9: 16383 / 48000, about 0.341 s, plus 12.9.
    EXPECT_DOUBLE_EQ (aax->getTailLengthSeconds(), 16383.0 / 48000.0 + 12.9);

    auto vst3 = createFor (juce::AudioProcessor::wrapperType_VST3);
    // A cap of 0 means no cap, so the full two seconds are reported.
    EXPECT_EQ (vst3->getLatencyCap(), 0);
    vst3->prepareToPlay (48000.0, 512);
    EXPECT_EQ (vst3->getLatencySamples(), 96000);
    EXPECT_DOUBLE_EQ (vst3->getTailLengthSeconds(), 2.0 + 12.9);

    setLive (*vst3, true);  // the tail is that of the normal mode either way
    EXPECT_DOUBLE_EQ (vst3->getTailLengthSeconds(), 2.0 + 12.9);
}

TEST (PluginProcessor, ReadSettingsRoundsTheTypeHalfToEvenAndClampsIt)
{
    WRTXProcessor processor;
    auto* type = processor.getParameterTree().getRawParameterValue ("type");

    // Half to even: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2, while 2.6 gives 3. Results are clamped
    // to 0..3, so −1 gives 0 and both 3.7 and 99 give 3.
    const std::pair<float, int> cases[] { { 0.0f, 0 }, { 0.5f, 0 }, { 1.5f, 2 }, { 2.5f, 2 }, { 2.6f, 3 },
                                          { 3.7f, 3 }, { -1.0f, 0 }, { 99.0f, 3 } };
    for (const auto& [raw, expected] : cases)
    {
        // Storing to the raw atomic skips the parameter's range, so readSettings must round and
        // clamp on its own.
        type->store (raw);
        EXPECT_EQ (processor.readSettings().type, expected) << raw;
    }
}

TEST (PluginProcessor, ReadSettingsTakesEveryRawValue)
{
    WRTXProcessor processor;
    auto store = [&] (const char* id, float value) { processor.getParameterTree().getRawParameterValue (id)->store (value); };
    store ("haunt", 0.1f);
    store ("whisper", 0.2f);
    store ("drift", 0.3f);
    store ("space", 0.4f);
    store ("type", 1.0f);
    store ("live", 0.6f);
    store ("mix", 0.7f);
    store ("input", -12.0f);
    store ("output", 6.5f);
    store ("bypass", 0.4f);

    // The floats pass through as stored, while type and the two switches are converted. A switch
    // counts as on above one half.
    const auto s = processor.readSettings();
    EXPECT_EQ (s.haunt, 0.1f);
    EXPECT_EQ (s.whisper, 0.2f);
    EXPECT_EQ (s.drift, 0.3f);
    EXPECT_EQ (s.space, 0.4f);
    EXPECT_EQ (s.type, 1);
    EXPECT_TRUE (s.live);      // above one half
    EXPECT_EQ (s.mix, 0.7f);
    EXPECT_EQ (s.inputDb, -12.0f);
    EXPECT_EQ (s.outputDb, 6.5f);
    EXPECT_FALSE (s.bypass);   // below one half
}

TEST (PluginProcessor, PrepareWithoutARateFallsBackTo48kHz)
{
    WRTXProcessor processor;
    processor.prepareToPlay (96000.0, 512);
    // A zero rate after a valid one falls back to 48 kHz instead of keeping 96 kHz, and the
    // latency follows the fallback.
    processor.prepareToPlay (0.0, 512);
    EXPECT_EQ (processor.getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (processor.getEngine().preparedFor().sampleRate, 48000.0);
    EXPECT_EQ (processor.getLatencySamples(), 96000);
}

TEST (PluginProcessor, AMonoLayoutPreparesAOneChannelEngine)
{
    WRTXProcessor processor;
    // The layout must be set before prepareToPlay, which takes the engine's channel count from it.
    ASSERT_TRUE (processor.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    processor.prepareToPlay (44100.0, 128);
    EXPECT_EQ (processor.getEngine().preparedFor().channels, 1);
    EXPECT_EQ (processor.getEngine().preparedFor().maxBlock, 128);
}

TEST (PluginProcessor, ProcessBlockDelaysTheInputByTheReportedLatency)
{
    WRTXProcessor processor;
    processor.getParameterTree().getParameter ("mix")->setValueNotifyingHost (0.0f);  // the dry path alone
    processor.prepareToPlay (44100.0, 1024);
    // Read after prepare: 88200 samples at 44.1 kHz.
    const auto latency = processor.getLatencySamples();

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 1024);
    int found = -1;

    // Blocks keep running until an impulse appears or latency + 2048 samples have passed. Only the
    // first block carries the impulse, at sample 17.
    for (int start = 0; start < latency + 2048 && found < 0; start += 1024)
    {
        block.clear();
        if (start == 0)
            block.setSample (0, 17, 1.0f);
        processor.processBlock (block, midi);
        // A negative result means no sample in this block crossed 0.5. Otherwise it is the index
        // within the block, added to the block's start.
        const auto hit = wrtx::testing::firstSampleAbove (block.getReadPointer (0), 1024, 0.5f);
        if (hit >= 0)
            found = start + hit;
    }

    // With mix at 0, the output is the input delayed by exactly the reported latency: 17 + 88200.
    EXPECT_EQ (found, 17 + latency);
}
