/*
 * Checks four things on a fresh WRTXProcessor in each test: the undo history, the A/B compare
 * slots, the factory preset table and the preset tag. Parameters are moved with `turn` and read
 * back with `valueOf`. Each `turn` shows up as one undo step. The expectations show that the
 * parameters touched here start at 0.5, so an undone or defaulted value reads 0.5. Undo, compare
 * and preset calls all act on whichever slot is selected, whose own history `getUndoHistory`
 * returns.
 */
#include "plugin/PluginProcessor.h"
#include "presets/Presets.h"
#include "tests/plugin/ParameterMoves.h"

#include <gtest/gtest.h>

using wrtx::testing::turn;
using wrtx::testing::valueOf;

TEST (UndoHistory, UndoAndRedoWalkBackAndForthThroughTheEdits)
{
    WRTXProcessor p;
    turn (p, "haunt", 0.8f);
    turn (p, "drift", 0.2f);

    // The first undo takes back only the newest edit, drift, and leaves haunt at 0.8.
    p.getUndoHistory().undo();
    EXPECT_FLOAT_EQ (valueOf (p, "drift"), 0.5f);
    EXPECT_FLOAT_EQ (valueOf (p, "haunt"), 0.8f);
    p.getUndoHistory().undo();
    EXPECT_FLOAT_EQ (valueOf (p, "haunt"), 0.5f);
    // Two edits and two undos leave the past stack empty.
    EXPECT_FALSE (p.getUndoHistory().canUndo());

    EXPECT_TRUE (p.getUndoHistory().canRedo());
    p.getUndoHistory().redo();
    p.getUndoHistory().redo();
    EXPECT_FLOAT_EQ (valueOf (p, "haunt"), 0.8f);
    EXPECT_FLOAT_EQ (valueOf (p, "drift"), 0.2f);

    // A new edit after an undo makes redo impossible.
    p.getUndoHistory().undo();
    // This new edit clears the redo stack, so the redo below does nothing and drift keeps the 0.5
    // that the undo restored.
    turn (p, "space", 0.9f);
    EXPECT_FALSE (p.getUndoHistory().canRedo());
    p.getUndoHistory().redo();
    EXPECT_FLOAT_EQ (valueOf (p, "drift"), 0.5f);
}

TEST (UndoHistory, KeepsTheNewest128Steps)
{
    WRTXProcessor p;
    // Makes 130 edits with values i/200, which is two more than the history keeps, so the two
    // oldest steps fall off.
    for (int i = 1; i <= 130; ++i)
        turn (p, "haunt", static_cast<float> (i) / 200.0f);

    EXPECT_EQ (p.getUndoHistory().stacks.past.size(), 128u);
    int undos = 0;
    while (p.getUndoHistory().canUndo())
    {
        p.getUndoHistory().undo();
        ++undos;
    }
    EXPECT_EQ (undos, 128);
    // Undoing all 128 kept steps goes back to the state before edit 3, which is edit 2's value:
    // 2/200 = 0.01.
    EXPECT_FLOAT_EQ (valueOf (p, "haunt"), 2.0f / 200.0f);  // the two oldest steps are gone
}

TEST (UndoHistory, GesturesOffTheMessageThreadAreNotRecorded)
{
    WRTXProcessor p;
    // This gesture comes from a second thread, as host automation would, and the test expects it
    // to leave the history empty.
    std::thread automation ([&] { turn (p, "haunt", 0.9f); });
    automation.join();
    EXPECT_FALSE (p.getUndoHistory().canUndo());
}

TEST (CompareSlots, EachSlotKeepsItsValuesAndItsOwnHistory)
{
    WRTXProcessor p;
    turn (p, "haunt", 0.8f);  // A's edit

    // Switching to an untouched B starts it from A's current values, so the sound does not jump.
    p.selectCompareSlot (WRTXProcessor::Slot::B);
    EXPECT_FLOAT_EQ (valueOf (p, "haunt"), 0.8f);  // B starts as A was: no change in sound
    EXPECT_FALSE (p.getUndoHistory().canUndo());        // with a history of its own
    turn (p, "whisper", 0.1f);

    p.selectCompareSlot (WRTXProcessor::Slot::A);
    // A never saw B's whisper edit, so whisper is still at its 0.5 start.
    EXPECT_FLOAT_EQ (valueOf (p, "whisper"), 0.5f);
    EXPECT_TRUE (p.getUndoHistory().canUndo());
    p.getUndoHistory().undo();
    EXPECT_FLOAT_EQ (valueOf (p, "haunt"), 0.5f);  // A's own undo

    // B kept both its own edit and the haunt value it inherited from A.
    p.selectCompareSlot (WRTXProcessor::Slot::B);
    EXPECT_FLOAT_EQ (valueOf (p, "whisper"), 0.1f);
    EXPECT_FLOAT_EQ (valueOf (p, "haunt"), 0.8f);
}

TEST (CompareSlots, CopyingAToBOnEitherSlot)
{
    WRTXProcessor p;
    p.selectCompareSlot (WRTXProcessor::Slot::B);
    turn (p, "drift", 0.9f);
    p.selectCompareSlot (WRTXProcessor::Slot::A);
    turn (p, "space", 0.2f);

    // On A: B becomes A's settings; B's history can undo the copy.
    p.copyAToB();
    EXPECT_FLOAT_EQ (valueOf (p, "space"), 0.2f);
    p.selectCompareSlot (WRTXProcessor::Slot::B);
    EXPECT_FLOAT_EQ (valueOf (p, "space"), 0.2f);
    // B's drift had been 0.9; after the copy it holds A's untouched 0.5.
    EXPECT_FLOAT_EQ (valueOf (p, "drift"), 0.5f);
    // The copy was recorded in B's history, so one undo brings B's own drift back.
    p.getUndoHistory().undo();
    EXPECT_FLOAT_EQ (valueOf (p, "drift"), 0.9f);

    // On B: A's settings come onto the screen as one undo step; again, nothing happens.
    p.copyAToB();
    EXPECT_FLOAT_EQ (valueOf (p, "drift"), 0.5f);
    const auto steps = p.getUndoHistory().stacks.past.size();
    // Copying again while B already equals A adds no step to B's history.
    p.copyAToB();
    EXPECT_EQ (p.getUndoHistory().stacks.past.size(), steps);
    // The whole copy is undone by a single step.
    p.getUndoHistory().undo();
    EXPECT_FLOAT_EQ (valueOf (p, "drift"), 0.9f);
}

TEST (FactoryPresets, TheTableAndItsMenuOrder)
{
    const auto& all = WRTXPresets::all();
    // The table has 14 entries. The expectations show that a category is the text before the first
    // " / ", and that a name without one has an empty category.
    ASSERT_EQ (all.size(), 14u);
    EXPECT_STREQ (all[8].name, "Spirit / Banshee");
    EXPECT_EQ (WRTXPresets::categoryOf (all[0]), "");
    EXPECT_EQ (WRTXPresets::categoryOf (all[5]), "Swell");
    // For "A / B / C" only the part before the first separator counts, which is "A".
    EXPECT_EQ (WRTXPresets::categoryOf ({ "A / B / C", {} }), "A");
    // The factory table is already grouped, so its menu order is the table order.
    EXPECT_EQ (WRTXPresets::menuOrder(), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 }));

    const std::vector<WRTXPresets::Preset> interleaved { { "X / one", {} }, { "Y / two", {} }, { "plain", {} }, { "X / three", {} } };
    // The uncategorised "plain" (index 2) comes first, then X's entries in table order (0, 3),
    // then Y's (1).
    EXPECT_EQ (WRTXPresets::menuOrderOf (interleaved), (std::vector<int> { 2, 0, 3, 1 }));
}

TEST (FactoryPresets, ApplyingSetsListedValuesDefaultsTheRestAndNeverTouchesTheSwitches)
{
    WRTXProcessor p;
    turn (p, "haunt", 0.9f);
    turn (p, "mix", 0.3f);
    p.getParameterTree().getParameter ("bypass")->setValueNotifyingHost (1.0f);
    p.getParameterTree().getParameter ("live")->setValueNotifyingHost (1.0f);

    // Applying preset 8 sets the values it lists and returns unlisted ones such as haunt to their
    // defaults. Bypass and live keep their 1.0.
    p.setCurrentProgram (8);
    EXPECT_EQ (p.getCurrentProgram(), 8);
    EXPECT_EQ (p.getProgramName (8), "Spirit / Banshee");
    EXPECT_EQ (valueOf (p, "type"), 1.0f);
    // The plain value -0.7 is read back through the parameter's 0..1 conversion, so it is compared
    // with a tolerance.
    EXPECT_NEAR (valueOf (p, "output"), -0.7f, 1e-5f);
    EXPECT_FLOAT_EQ (valueOf (p, "haunt"), 0.5f);
    EXPECT_FLOAT_EQ (valueOf (p, "mix"), 1.0f);
    EXPECT_EQ (valueOf (p, "bypass"), 1.0f);
    EXPECT_EQ (valueOf (p, "live"), 1.0f);

    // Re-applying sends no notification at all.
    struct Counter : juce::AudioProcessorListener
    {
        int changes = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } counter;
    p.addListener (&counter);
    // Applying the same preset again finds every value already equal, so the listener is never
    // called.
    WRTXPresets::apply (WRTXPresets::all()[8], p.getParameterTree());
    p.removeListener (&counter);
    EXPECT_EQ (counter.changes, 0);

    // One undo step brings back the values and the previous preset.
    p.getUndoHistory().undo();
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_FLOAT_EQ (valueOf (p, "haunt"), 0.9f);

    // An index past the table's 14 entries is ignored, so the program stays 0.
    p.setCurrentProgram (99);
    EXPECT_EQ (p.getCurrentProgram(), 0);
}

TEST (PresetTags, NameWhereTheSettingsCameFrom)
{
    WRTXProcessor p;
    // A user tag is stored word for word and leaves the program number at 0. A program tag with
    // index 42, outside the table, leaves the current program at 0 even though 5 was set before. A
    // tag of neither form reads back as "program:0".
    EXPECT_EQ (p.presetTag(), "program:0");
    p.applyPresetTag ("user:My Voice");
    EXPECT_EQ (p.presetTag(), "user:My Voice");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.applyPresetTag ("program:5");
    EXPECT_EQ (p.presetTag(), "program:5");
    p.applyPresetTag ("program:42");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.applyPresetTag ("something else");
    EXPECT_EQ (p.presetTag(), "program:0");
}
