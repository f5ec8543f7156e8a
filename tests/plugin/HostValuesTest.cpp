/*
 * Tests how values offered from the audio thread reach the processor. offerHostValue leaves a
 * value for one parameter row in a hand-over, and readSettings hears it at once. A later
 * message-thread tick takes the value, sets the parameter and records no undo step. Offered values
 * are clamped to their range, NaN is ignored and rows outside the table are dropped. A saved state
 * includes a value not yet taken, and a restored state wins over a pending one. HostValueHandOver
 * is also tested on its own, with an offer made during a take.
 */
#include "plugin/PluginProcessor.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace
{
    // The parameter's row index in the parameters table, which is what offerHostValue takes.
    constexpr int rowOf (const char* id) { return wrtx::parameters::indexOf (id); }

    float plainValueOf (WRTXProcessor& processor, const char* id)
    {
        auto* parameter = processor.getParameterTree().getParameter (id);
        // getValue is normalised to 0..1, so it is converted back to plain units for the
        // comparisons.
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    // What a format's glue does in its audio callback.
    template <typename Offers>
    void onTheAudioThread (Offers&& offers)
    {
        // The offers run on their own thread, which is joined, so they come from a thread other
        // than the message thread.
        std::thread audio (offers);
        audio.join();
    }
} // namespace

TEST (HostValues, AValueFromTheAudioThreadIsHeardAtOnceAndReachesItsParameterOnTheNextTick)
{
    WRTXProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    onTheAudioThread ([&]
    {
        processor.offerHostValue (rowOf ("haunt"), 0.9f);
        processor.offerHostValue (rowOf ("type"), 2.0f);
        processor.offerHostValue (rowOf ("live"), 1.0f);
    });

    // The next block hears them, before any parameter has moved.
    const auto settings = processor.readSettings();
    EXPECT_FLOAT_EQ (settings.haunt, 0.9f);
    EXPECT_EQ (settings.type, 2);
    EXPECT_TRUE (settings.live);
    EXPECT_EQ (processor.latencySamplesNow(), 0);
    // The haunt parameter is still at 0.5 here even though the settings already read 0.9.
    EXPECT_FLOAT_EQ (plainValueOf (processor, "haunt"), 0.5f);

    // The message thread sets the parameters, tells the host the new latency, and records no undo
    // step (as a host's automation would not).
    EXPECT_TRUE (wrtx::testing::runMessagesUntil ([&] { return plainValueOf (processor, "haunt") == 0.9f; }));
    EXPECT_TRUE (wrtx::testing::runMessagesUntil ([&] { return processor.getLatencySamples() == 0; }));
    EXPECT_FLOAT_EQ (plainValueOf (processor, "type"), 2.0f);
    EXPECT_FLOAT_EQ (processor.getParameterTree().getRawParameterValue ("live")->load(), 1.0f);
    EXPECT_FALSE (processor.canUndo());
}

TEST (HostValues, AValueOutOfRangeIsHeldToItAndOneThatIsNotANumberIsPassedOver)
{
    WRTXProcessor processor;
    // Each value is clamped to its parameter's range: haunt 7 becomes 1, input -100 becomes -24,
    // output +inf becomes 24 and type -3 becomes 0. The NaN for mix is skipped, so mix stays at 1.
    const struct { const char* id; float offered, heard; } cases[] {
        { "haunt", 7.0f, 1.0f }, { "input", -100.0f, -24.0f }, { "output", std::numeric_limits<float>::infinity(), 24.0f },
        { "type", -3.0f, 0.0f }, { "mix", std::numeric_limits<float>::quiet_NaN(), 1.0f },
    };
    onTheAudioThread ([&]
    {
        for (const auto& c : cases)
            processor.offerHostValue (rowOf (c.id), c.offered);
        // A NaN after a valid offer leaves the earlier 7, held as 1, in place rather than
        // replacing it.
        processor.offerHostValue (rowOf ("haunt"), std::numeric_limits<float>::quiet_NaN());  // after 7: still 1
        // Rows -1 and count lie just outside the table, and both must be ignored.
        processor.offerHostValue (-1, 0.5f);
        processor.offerHostValue (wrtx::parameters::count, 0.5f);
    });

    const auto settings = processor.readSettings();
    EXPECT_EQ (settings.haunt, 1.0f);
    EXPECT_EQ (settings.inputDb, -24.0f);
    EXPECT_EQ (settings.outputDb, 24.0f);
    EXPECT_EQ (settings.type, 0);
    EXPECT_EQ (settings.mix, 1.0f);
    // The test waits for the input parameter alone, then checks every case.
    EXPECT_TRUE (wrtx::testing::runMessagesUntil ([&] { return plainValueOf (processor, "input") == -24.0f; }));
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (plainValueOf (processor, c.id), c.heard) << c.id;
    }
}

TEST (HostValues, TheSavedStateHoldsAValueNotYetTakenAndARestoredStateWinsOverOne)
{
    WRTXProcessor processor;
    onTheAudioThread ([&] { processor.offerHostValue (rowOf ("space"), 0.2f); });

    // Saved before any tick: the value is in the state.
    juce::MemoryBlock saved;
    // The state is saved before any tick, so it must already include the pending 0.2.
    processor.getStateInformation (saved);
    WRTXProcessor restored;
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_FLOAT_EQ (plainValueOf (restored, "space"), 0.2f);
    EXPECT_FLOAT_EQ (restored.readSettings().space, 0.2f);

    // A state restored after a value came: the state is what the plug-in holds, to the sound too.
    juce::MemoryBlock wide;
    {
        WRTXProcessor other;
        auto* space = other.getParameterTree().getParameter ("space");
        space->setValueNotifyingHost (space->convertTo0to1 (0.9f));
        other.getStateInformation (wide);
    }
    // A pending 0.4 is left on the hand-over, then the 0.9 state is restored. Both the settings
    // and the parameter must read 0.9.
    onTheAudioThread ([&] { restored.offerHostValue (rowOf ("space"), 0.4f); });
    restored.setStateInformation (wide.getData(), static_cast<int> (wide.getSize()));
    EXPECT_FLOAT_EQ (restored.readSettings().space, 0.9f);
    EXPECT_FLOAT_EQ (plainValueOf (restored, "space"), 0.9f);
}

TEST (HostValueHandOver, AValueOfferedWhileTheLastIsBeingTakenWaitsForTheNextTake)
{
    HostValueHandOver handOver;
    const auto row = rowOf ("drift");
    handOver.offer (row, 0.3f);

    std::vector<float> applied;
    // The callback offers 0.8 for the same row partway through the take. That value must be
    // neither lost nor applied in this take; it waits for the next one.
    handOver.take ([&] (int, float value)
    {
        applied.push_back (value);
        handOver.offer (row, 0.8f);  // the audio thread, in the middle of the take
    });
    EXPECT_EQ (applied, std::vector<float> { 0.3f });
    // valueOr returns the pending value for the row, or the fallback when none is pending.
    EXPECT_EQ (handOver.valueOr (row, -1.0f), 0.8f);

    handOver.take ([&] (int, float value) { applied.push_back (value); });
    EXPECT_EQ (applied, (std::vector<float> { 0.3f, 0.8f }));
    // After the second take nothing is pending, so the fallback -1 comes back.
    EXPECT_EQ (handOver.valueOr (row, -1.0f), -1.0f);
}
