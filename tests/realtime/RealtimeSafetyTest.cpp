#include "plugin/PluginProcessor.h"
#include "tests/realtime/RealtimeScope.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace
{
    // What a host's audio callback does, with the sanitizer watching.
    void processAsTheAudioThread (WRTXProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        const wrtx::testing::RealtimeScope audioThread;
        processor.processBlock (buffer, midi);
    }

    void setParameter (WRTXProcessor& processor, const char* id, float plainValue)
    {
        auto* parameter = processor.getParameterTree().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }
} // namespace

TEST (RealtimeSafety, TheSanitizerCatchesAnAllocationOnTheAudioPath)
{
    // Proves the check below is armed: without it a silent run would prove nothing.
    EXPECT_DEATH (
        {
            const wrtx::testing::RealtimeScope audioThread;
            auto* volatile leak = std::malloc (64);
            std::free (leak);
        },
        "Real-time violation");
}

TEST (RealtimeSafety, ProcessBlockNeverAllocatesLocksOrWaits)
{
    struct Case { double rate; int block; int channels; };
    const Case cases[] { { 48000.0, 512, 2 }, { 44100.0, 1000, 1 }, { 96000.0, 64, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz");
        WRTXProcessor processor;
        const auto set = c.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (c.rate, c.block);

        juce::AudioBuffer<float> buffer (c.channels, c.block);
        juce::AudioBuffer<float> oversized (c.channels, 2 * c.block + 7);
        oversized.clear();
        juce::MidiBuffer midi;
        midi.ensureSize (64);

        // Wrappers listen to the processor; a latency report from this thread would take their lock.
        struct WrapperListener final : juce::AudioProcessorListener
        {
            void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
            void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        } wrapper;
        processor.addListener (&wrapper);

        for (int round = 0; round < 40; ++round)
        {
            // Everything a host may change between blocks: the live switch with its latency
            // report, bypass, the type and the knobs.
            setParameter (processor, "live", round % 10 < 5 ? 0.0f : 1.0f);
            setParameter (processor, "bypass", round % 7 == 3 ? 1.0f : 0.0f);
            setParameter (processor, "type", static_cast<float> (round % 4));
            setParameter (processor, "haunt", static_cast<float> (round % 11) / 10.0f);
            setParameter (processor, "whisper", static_cast<float> (round % 3) / 2.0f);

            // Automation that reaches the raw value before any listener has run: the block sees
            // the new "live" first.
            if (round % 10 == 4)
                processor.getParameterTree().getRawParameterValue ("live")->store (1.0f);

            // A format's own ports hand their values over on the audio thread, and read the
            // latency there.
            if (round % 10 == 7)
            {
                const wrtx::testing::RealtimeScope audioThread;
                processor.offerHostValue (wrtx::parameters::indexOf ("space"), static_cast<float> (round % 9) / 8.0f);
                processor.offerHostValue (wrtx::parameters::indexOf ("live"), 1.0f);
                [[maybe_unused]] const auto latency = processor.latencySamplesNow();
            }

            wrtx::testing::fillWithNoise (buffer, round);
            if (round == 13)
                buffer.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());

            processAsTheAudioThread (processor, buffer, midi);

            // A one-sample block, and a host that sends more than it prepared for.
            juce::AudioBuffer<float> shortBlock (buffer.getArrayOfWritePointers(), c.channels, 0, 1);
            processAsTheAudioThread (processor, shortBlock, midi);
            processAsTheAudioThread (processor, oversized, midi);
        }

        processor.releaseResources();
        buffer.clear();
        processAsTheAudioThread (processor, buffer, midi);  // the first block after a reset
        processor.removeListener (&wrapper);
    }
}
