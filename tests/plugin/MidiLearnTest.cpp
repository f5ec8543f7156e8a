/*
 * Tests MidiLearnManager through a processor. processMidi queues controller messages, and
 * timerCallback drains the queue: while learning it captures a controller, otherwise it drives
 * mapped parameters. completeLearn then binds the captured controller to a parameter id. Mappings
 * are stored under MIDI_MAPPINGS in the parameter tree's state and read back by restoreFromState.
 * The timer polls only while learning or while a mapping exists. The helper controllers makes one
 * event per sample position, and learn runs the whole start, capture, tick and complete sequence.
 */
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    juce::MidiBuffer controllers (std::initializer_list<std::tuple<int, int, int>> messages)
    {
        juce::MidiBuffer midi;
        int position = 0;
        for (const auto& [channel, cc, value] : messages)
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, cc, value), position++);
        return midi;
    }

    void learn (MidiLearnManager& manager, int channel, int cc, const char* id)
    {
        manager.startLearn();
        manager.processMidi (controllers ({ { channel, cc, 10 } }));
        // Capture happens on the tick, not in processMidi, so the tick must run before
        // completeLearn.
        manager.timerCallback();
        manager.completeLearn (id);
    }

    // This reads the normalised 0..1 value, unlike the plain value used in the host-value tests.
    float valueOf (WRTXProcessor& p, const char* id) { return p.getParameterTree().getParameter (id)->getValue(); }
} // namespace

TEST (MidiLearn, OnlyTheFirstControllerAfterStartingIsCaptured)
{
    WRTXProcessor p;
    auto& manager = p.getMidiLearn();
    int changes = 0;
    // Counts state changes; Listening, Captured and Learned make 3.
    manager.onStateChange = [&] { ++changes; };

    manager.startLearn();
    EXPECT_EQ (manager.getState(), MidiLearnManager::State::Listening);
    // Two controllers come in one buffer, and only the first, channel 3 cc 21, is captured.
    manager.processMidi (controllers ({ { 3, 21, 5 }, { 4, 22, 6 } }));
    manager.timerCallback();
    EXPECT_EQ (manager.getState(), MidiLearnManager::State::Captured);
    manager.completeLearn ("haunt");
    EXPECT_EQ (manager.getState(), MidiLearnManager::State::Learned);
    EXPECT_EQ (changes, 3);

    int cc = 0, channel = 0;
    ASSERT_TRUE (manager.getMappingFor ("haunt", cc, channel));
    EXPECT_EQ (cc, 21);
    EXPECT_EQ (channel, 3);

    // completeLearn outside Captured does nothing and fires no callback.
    manager.completeLearn ("drift");  // not Captured: nothing, no callback
    EXPECT_EQ (changes, 3);
    EXPECT_FALSE (manager.getMappingFor ("drift", cc, channel));
}

TEST (MidiLearn, ALearnedControllerDrivesItsParameterOnTheNextTick)
{
    WRTXProcessor p;
    learn (p.getMidiLearn(), 1, 7, "mix");

    // A controller value v becomes v / 127: 0 gives 0, 127 gives 1 and 64 gives about 0.504.
    const std::pair<int, float> values[] { { 0, 0.0f }, { 127, 1.0f }, { 64, 64.0f / 127.0f } };
    for (const auto& [value, normalised] : values)
    {
        p.getMidiLearn().processMidi (controllers ({ { 1, 7, value } }));
        p.getMidiLearn().timerCallback();
        EXPECT_FLOAT_EQ (valueOf (p, "mix"), normalised) << value;
    }

    // While listening, a mapped controller changes nothing.
    p.getMidiLearn().startLearn();
    p.getMidiLearn().processMidi (controllers ({ { 1, 7, 0 } }));
    p.getMidiLearn().timerCallback();
    EXPECT_FLOAT_EQ (valueOf (p, "mix"), 64.0f / 127.0f);
    p.getMidiLearn().cancel();
    EXPECT_EQ (p.getMidiLearn().getState(), MidiLearnManager::State::Idle);
}

TEST (MidiLearn, AControllerDrivesOneParameterAndAParameterListensToOneController)
{
    WRTXProcessor p;
    learn (p.getMidiLearn(), 1, 7, "mix");
    // Relearning a controller for another parameter drops its old mapping, and relearning a
    // parameter drops its old controller. Only channel 2 cc 9 driving haunt is left.
    learn (p.getMidiLearn(), 1, 7, "haunt");  // the controller moves to HAUNT
    learn (p.getMidiLearn(), 2, 9, "haunt");  // and HAUNT takes another controller

    ASSERT_EQ (p.getMidiLearn().getMappings().size(), 1u);
    EXPECT_EQ (p.getMidiLearn().getMappings()[0].cc, 9);
    EXPECT_EQ (p.getMidiLearn().getMappings()[0].paramID, "haunt");

    const auto stored = p.getParameterTree().state.getChildWithName ("MIDI_MAPPINGS");
    ASSERT_EQ (stored.getNumChildren(), 1);
    EXPECT_EQ (static_cast<int> (stored.getChild (0).getProperty ("ch")), 2);

    p.getMidiLearn().clearAllMappings();
    // clearAllMappings empties the MIDI_MAPPINGS node but keeps the node.
    EXPECT_TRUE (p.getParameterTree().state.getChildWithName ("MIDI_MAPPINGS").isValid());
    EXPECT_EQ (p.getParameterTree().state.getChildWithName ("MIDI_MAPPINGS").getNumChildren(), 0);
}

TEST (MidiLearn, AFullQueueDropsValuesAndInvalidRestoredMappingsDoNothing)
{
    WRTXProcessor p;
    learn (p.getMidiLearn(), 1, 1, "drift");

    juce::MidiBuffer flood;
    for (int i = 0; i < 600; ++i)
        flood.addEvent (juce::MidiMessage::controllerEvent (1, 1, i < 511 ? 100 : 3), i);
    p.getMidiLearn().processMidi (flood);
    p.getMidiLearn().timerCallback();
    EXPECT_FLOAT_EQ (valueOf (p, "drift"), 100.0f / 127.0f);  // the 89 values beyond 511 were dropped

    juce::ValueTree stored ("MIDI_MAPPINGS");
    // These entries are channel 0, channel 17, cc 128 and an unknown id. All four are kept as
    // mappings, yet none may drive a parameter.
    for (const auto& [cc, channel, id] : { std::tuple { 5, 0, "haunt" }, std::tuple { 5, 17, "haunt" },
                                           std::tuple { 128, 1, "haunt" }, std::tuple { 5, 1, "nothing" } })
    {
        juce::ValueTree map ("MAP");
        map.setProperty ("cc", cc, nullptr).setProperty ("ch", channel, nullptr).setProperty ("param", id, nullptr);
        stored.appendChild (map, nullptr);
    }
    p.getParameterTree().state.removeChild (p.getParameterTree().state.getChildWithName ("MIDI_MAPPINGS"), nullptr);
    p.getParameterTree().state.appendChild (stored, nullptr);
    p.getMidiLearn().restoreFromState();
    EXPECT_EQ (p.getMidiLearn().getMappings().size(), 4u);

    const auto before = valueOf (p, "haunt");
    // Channels 1 and 16 on cc 5 must leave haunt unchanged.
    p.getMidiLearn().processMidi (controllers ({ { 1, 5, 127 }, { 16, 5, 127 } }));
    p.getMidiLearn().timerCallback();
    EXPECT_EQ (valueOf (p, "haunt"), before);
}

TEST (MidiLearn, TheTimerRunsOnlyWhileLearningOrWithAMapping)
{
    WRTXProcessor p;
    auto& manager = p.getMidiLearn();
    // No timer runs until a learn starts or a mapping exists.
    EXPECT_FALSE (manager.isPolling());

    manager.startLearn();
    EXPECT_TRUE (manager.isPolling());
    manager.cancel();
    EXPECT_FALSE (manager.isPolling());

    learn (manager, 1, 20, "haunt");
    EXPECT_TRUE (manager.isPolling());

    // A value queued before the mapping goes still arrives.
    manager.processMidi (controllers ({ { 1, 20, 127 } }));
    manager.removeMapping ("haunt");
    EXPECT_FALSE (manager.isPolling());
    EXPECT_FLOAT_EQ (valueOf (p, "haunt"), 1.0f);

    learn (manager, 2, 30, "space");
    // Clearing all mappings stops the timer, just as removing the last single mapping does.
    manager.clearAllMappings();
    EXPECT_FALSE (manager.isPolling());
}
