/*
 * Exercises the editor against the fixture's processor, with no host: each test builds a
 * SparkEditor, changes the processor through host-style parameter gestures, key presses, MIDI
 * learn calls or blocks of a test tone, then checks controls found by name through controlOf and
 * knobOf. Polls are driven by hand with pollAt and a chosen or real timestamp, so what a poll
 * repaints can be counted with RepaintRecorder. Changes the processor sends on its own, such as a
 * program change or an A/B switch, are awaited with runMessagesUntil instead of a poll.
 */
#include "plugin/Parameters.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/RepaintRecorder.h"

#include <stdexcept>
#include <thread>

using Editor = wrtx::testing::EditorFixture;
using wrtx::testing::controlOf;
using wrtx::testing::knobOf;

namespace
{
    // Moves a parameter as host automation does, inside a begin/end gesture, so the change reaches
    // the processor's listeners and undo history like a user's edit; the undo and Undo-key checks
    // below depend on that.
    void turn (WRTXProcessor& p, const char* id, float value)
    {
        // The id must name a parameter of the tree: the pointer is used without a check.
        auto* parameter = p.getParameterTree().getParameter (id);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }

    // getValue gives the normalised 0..1 value, which is what turn sets and the tests compare.
    float valueOf (WRTXProcessor& p, const char* id) { return p.getParameterTree().getParameter (id)->getValue(); }

    /** LIVE, so that the output moves at once, without the swell's latency. */
    void prepareLive (WRTXProcessor& p)
    {
        turn (p, WRTXParameterIds::live, 1.0f);
        // Stereo in and out at 48 kHz with 512-sample blocks, the size playTone always sends.
        p.setPlayConfigDetails (2, 2, 48000.0, 512);
        p.prepareToPlay (48000.0, 512);
    }

    /** Blocks of a stereo tone at `level` through the processor. */
    void playTone (WRTXProcessor& p, float level, int blocks)
    {
        // One buffer reused for every block, because processBlock may change it in place and each
        // block rewrites channel 0 first.
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < blocks; ++block)
        {
            // A sine of peak `level` stepping 0.05 rad per sample (about 126 samples a cycle, so
            // about four cycles a block), starting at phase 0 every block; at level 0.5 the peak
            // is 20·log10(0.5), about -6.02 dB.
            for (int i = 0; i < 512; ++i)
                buffer.setSample (0, i, level * std::sin (static_cast<float> (i) * 0.05f));
            // The right channel is an exact copy of the left, so both meters and channels see the
            // same signal.
            buffer.copyFrom (1, 0, buffer, 0, 0, 512);
            p.processBlock (buffer, midi);
        }
    }

    // A command-key press whose key code and character are both `letter` as given: shift only adds
    // the modifier flag and does not change the letter's case.
    juce::KeyPress command (char letter, bool shift = false)
    {
        const auto mods = juce::ModifierKeys::commandModifier | (shift ? juce::ModifierKeys::shiftModifier : 0);
        return { static_cast<int> (letter), juce::ModifierKeys (mods), static_cast<juce::juce_wchar> (letter) };
    }
}

// The system-font title must stay between 7.5 and 9.5 high and end within 234, 0.01 of slack
// allowed for float width; the embedded DM Sans title must reach the full 9.5.
TEST_F (Editor, TheHeaderTitleFitsItsRoomWithTheEmbeddedOrTheSystemFont)
{
    SparkEditor editor (processor);
    // Without the embedded faces (the system's sans-serif instead) the line still fits.
    const auto fallback = SparkEditor::Content::titleLayout (spark::Fonts()).texts;
    ASSERT_EQ (fallback.size(), 2u);
    EXPECT_EQ (fallback[0].text, "PALEWICK");
    EXPECT_EQ (fallback[1].text, "WRAITHTONE EFFECT");
    EXPECT_LE (fallback[0].font.getHeight(), 9.5f);
    EXPECT_GE (fallback[0].font.getHeight(), 7.5f);
    // The right edge of the second line is its x plus the drawn width of its text.
    EXPECT_LE (fallback[1].area.getX() + fallback[1].font.getStringWidthFloat (fallback[1].text), 234.0f + 0.01f);

    // The content's own layout uses DM Sans, which fits at the largest size.
    SparkEditor::Content* content = nullptr;
    // The Content is found among the editor's children by type; if several matched, the last would
    // be kept.
    for (auto* child : editor.getChildren())
        if (auto* c = dynamic_cast<SparkEditor::Content*> (child))
            content = c;
    ASSERT_NE (content, nullptr);
    const auto texts = content->layout().texts;
    EXPECT_FLOAT_EQ (texts[0].font.getHeight(), 9.5f);
    EXPECT_EQ (texts[0].font.getTypefaceName(), "DM Sans");
    EXPECT_LE (texts[1].area.getX() + texts[1].font.getStringWidthFloat (texts[1].text), 234.0f);
}

// Haunt goes 0.5, 0.9, 0.2. Cmd+z undoes to 0.9; Cmd+Z without the shift flag still undoes, to
// 0.5; Cmd+Shift+z redoes to 0.9 and Cmd+y to 0.2. Plain z, y and Escape with no learn running
// return false, so the host keeps them, and leave the value unchanged.
TEST_F (Editor, KeyboardShortcutsUndoAndRedoAndLeaveOtherKeysToTheHost)
{
    SparkEditor editor (processor);
    turn (processor, WRTXParameterIds::haunt, 0.9f);
    turn (processor, WRTXParameterIds::haunt, 0.2f);

    EXPECT_TRUE (editor.keyPressed (command ('z')));
    EXPECT_FLOAT_EQ (valueOf (processor, WRTXParameterIds::haunt), 0.9f);
    EXPECT_TRUE (editor.keyPressed (command ('Z')));
    EXPECT_FLOAT_EQ (valueOf (processor, WRTXParameterIds::haunt), 0.5f);
    EXPECT_TRUE (editor.keyPressed (command ('z', true)));
    EXPECT_FLOAT_EQ (valueOf (processor, WRTXParameterIds::haunt), 0.9f);
    EXPECT_TRUE (editor.keyPressed (command ('y')));
    EXPECT_FLOAT_EQ (valueOf (processor, WRTXParameterIds::haunt), 0.2f);

    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('z', juce::ModifierKeys(), 'z')));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('y', juce::ModifierKeys(), 'y')));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FLOAT_EQ (valueOf (processor, WRTXParameterIds::haunt), 0.2f);
}

TEST_F (Editor, EscapeEndsALearnAndOnlyTheLearnedKnobIsHighlightedUntilItIsLearned)
{
    SparkEditor editor (processor);
    auto& learn = processor.getMidiLearn();
    learn.startLearn();
    editor.learnMenu().setTarget (WRTXParameterIds::haunt);
    // Only the knob of the target, haunt, may show learning; the id is streamed into the message
    // so a failure names the knob.
    for (const auto* id : { WRTXParameterIds::haunt, WRTXParameterIds::space, WRTXParameterIds::whisper, WRTXParameterIds::drift, WRTXParameterIds::mix })
        EXPECT_EQ (knobOf (editor, id).learning, juce::String (id) == WRTXParameterIds::haunt) << id;

    // Escape is consumed while a learn runs: it clears the menu's target and sends the manager
    // back to Idle.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (editor.learnMenu().target(), "");
    EXPECT_EQ (learn.getState(), MidiLearnManager::State::Idle);
    EXPECT_FALSE (knobOf (editor, WRTXParameterIds::haunt).learning);

    // Learned: the highlight goes at once; a learn of a key highlights no knob.
    learn.startLearn();
    editor.learnMenu().setTarget (WRTXParameterIds::space);
    EXPECT_TRUE (knobOf (editor, WRTXParameterIds::space).learning);
    juce::MidiBuffer midi;
    // A controller message on channel 1, controller 21, value 64, at sample 0, for the learn to
    // capture.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 64), 0);
    learn.processMidi (midi);
    learn.timerCallback();
    learn.completeLearn (WRTXParameterIds::space);  // the editor hears of it at once
    EXPECT_EQ (learn.getState(), MidiLearnManager::State::Learned);
    EXPECT_FALSE (knobOf (editor, WRTXParameterIds::space).learning);
    // Bypass has no entry in editorlayout::knobs, so targeting it must leave every knob unlit.
    editor.learnMenu().setTarget (WRTXParameterIds::bypass);
    for (const auto& place : editorlayout::knobs)
        EXPECT_FALSE (controlOf<wrtxkit::KitKnob> (editor, place.name()).learning) << place.name();
}

TEST_F (Editor, KeysShowTheProcessorsStateAndFollowChangesMadeElsewhere)
{
    SparkEditor editor (processor);
    EXPECT_TRUE (controlOf<spark::DarkKey> (editor, "A").lit);
    EXPECT_FALSE (controlOf<spark::DarkKey> (editor, "B").lit);
    EXPECT_FALSE (controlOf<spark::DarkKey> (editor, "Undo").isEnabled());
    EXPECT_FALSE (controlOf<spark::DarkKey> (editor, "Redo").isEnabled());
    EXPECT_EQ (controlOf<spark::PresetField> (editor, "Preset").tag, "FACTORY");
    EXPECT_TRUE (controlOf<spark::EngageKey> (editor, "Engage").lit);
    EXPECT_TRUE (controlOf<wrtxkit::FootKey> (editor, "Type GHOST").getToggleState());

    // Each turn makes an undo step, so after the poll the Undo key is enabled; bypass at 1
    // unlights Engage, type at 1 picks the last choice, LINGERING, and live at 1 lights Live.
    turn (processor, WRTXParameterIds::drift, 0.1f);
    turn (processor, WRTXParameterIds::bypass, 1.0f);
    turn (processor, WRTXParameterIds::type, 1.0f);
    turn (processor, WRTXParameterIds::live, 1.0f);
    editor.pollAt (juce::Time::getMillisecondCounterHiRes());
    EXPECT_TRUE (controlOf<spark::DarkKey> (editor, "Undo").isEnabled());
    EXPECT_FALSE (controlOf<spark::EngageKey> (editor, "Engage").lit);
    EXPECT_FALSE (controlOf<wrtxkit::FootKey> (editor, "Type GHOST").getToggleState());
    EXPECT_TRUE (controlOf<wrtxkit::FootKey> (editor, "Type LINGERING").getToggleState());  // the type's last value
    EXPECT_TRUE (controlOf<wrtxkit::FootKey> (editor, "Live").getToggleState());

    // A host's program change and an A/B switch reach the editor without a poll.
    processor.setCurrentProgram (3);
    // runMessagesUntil pumps the message loop until the condition holds and its result is
    // asserted, so the test stops here if the preset name never arrives.
    ASSERT_TRUE (wrtx::testing::runMessagesUntil ([&] { return controlOf<spark::PresetField> (editor, "Preset").presetName == processor.getProgramName (3); }));
    processor.selectCompareSlot (WRTXProcessor::Slot::B);
    ASSERT_TRUE (wrtx::testing::runMessagesUntil ([&] { return controlOf<spark::DarkKey> (editor, "B").lit; }));
    EXPECT_FALSE (controlOf<spark::DarkKey> (editor, "A").lit);

    // Naming a user preset switches the field's tag from FACTORY to USER and shows the name.
    processor.setUserPresetName ("Night Choir");
    ASSERT_TRUE (wrtx::testing::runMessagesUntil ([&] { return controlOf<spark::PresetField> (editor, "Preset").tag == "USER"; }));
    EXPECT_EQ (controlOf<spark::PresetField> (editor, "Preset").presetName, "Night Choir");
}

TEST_F (Editor, WheelStepsInABurstUndoAsOneStep)
{
    double now = 0.0;
    // The knob reads time through the lambda returning `now`, so each step sets the timestamp the
    // burst check sees.
    wrtxkit::KitKnob knob ({}, sparkkit::Finish::Pearl, sparkkit::KnobSize::Large, "Haunt", juce::Colours::aqua, { 168.0f, 318.0f }, 150.0f,
                           [&] { return now; });
    // A null undo manager: the only grouping of steps tested here comes from undoSuppress.
    juce::SliderParameterAttachment attachment (*processor.getParameterTree().getParameter (WRTXParameterIds::haunt), knob, nullptr);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.1f;
    const auto step = [&] (double at)
    {
        now = at;
        knob.mouseWheelMove (wrtx::testing::mouseEvent (knob, knob.dialCentre(), {}), wheel);
    };
    // The number of undo steps recorded in the processor's history.
    const auto steps = [&] { return processor.getUndoHistory().stacks.past.size(); };

    knob.undoSuppress = &processor.getUndoHistory().suppress;
    // Steps 400 ms apart join one undo step; the step 800 ms after the last starts a second, and
    // two undos bring haunt back to its 0.5.
    step (10000.0);
    step (10400.0);
    step (10800.0);
    EXPECT_EQ (steps(), 1u);
    EXPECT_GT (valueOf (processor, WRTXParameterIds::haunt), 0.5f);
    step (11600.0);  // 800 ms after the last: a new step
    EXPECT_EQ (steps(), 2u);
    processor.undo();
    processor.undo();
    EXPECT_FLOAT_EQ (valueOf (processor, WRTXParameterIds::haunt), 0.5f);

    processor.getUndoHistory().clear();
    knob.undoSuppress = nullptr;  // no history attached: every step is its own
    step (20000.0);
    step (20100.0);
    EXPECT_EQ (steps(), 2u);
}

TEST_F (Editor, ThePollShowsTheSoundOnTheMetersAndAnIdleEditorRepaintsNothing)
{
    prepareLive (processor);
    SparkEditor editor (processor);
    editor.setVisible (true);
    auto& repaints = wrtx::testing::RepaintRecorder::attachTo (editor);

    // 40 blocks of 512 samples, about 0.43 s at 48 kHz, at peak 0.5, so the input meter should
    // read about -6 dB.
    playTone (processor, 0.5f, 40);
    editor.pollAt (juce::Time::getMillisecondCounterHiRes());
    EXPECT_NEAR (controlOf<spark::LedMeter> (editor, "Input meter").shownLevel(), -6.0f, 0.2f);
    // -100 is the level a silent meter falls to, as the settle check below uses.
    EXPECT_GT (controlOf<spark::LedMeter> (editor, "Output meter").shownLevel(), -100.0f);
    EXPECT_GT (repaints.count(), 0);

    // Silence until the poll is idle and the meters have fallen, then ticks that change nothing
    // paint nothing. The poll keeps real time: this takes about two seconds.
    const auto settledDown = [&] { return editor.poll().isIdle() && controlOf<spark::LedMeter> (editor, "Output meter").shownLevel() <= -100.0f && controlOf<spark::LedMeter> (editor, "Input meter").shownLevel() <= -100.0f; };
    // At most 400 ticks of at least 10 ms each; the loop ends as soon as the poll is idle and both
    // meters are down at -100.
    for (int tick = 0; tick < 400 && ! settledDown(); ++tick)
    {
        juce::Thread::sleep (10);
        editor.pollAt (juce::Time::getMillisecondCounterHiRes());
    }
    ASSERT_TRUE (settledDown());
    const auto settled = repaints.count();
    // Once settled, 20 further polls with nothing changed must add no repaint.
    for (int tick = 0; tick < 20; ++tick)
        editor.pollAt (juce::Time::getMillisecondCounterHiRes());
    EXPECT_EQ (repaints.count(), settled);
}

TEST_F (Editor, AParameterMovedOnAnotherThreadRepaintsTheKnobsAtTheNextPoll)
{
    SparkEditor editor (processor);
    editor.setVisible (true);
    // The first poll repaints the knobs, so it runs before the recorder is attached, and the
    // second poll's count is the quiet baseline.
    editor.pollAt (juce::Time::getMillisecondCounterHiRes());
    auto& repaints = wrtx::testing::RepaintRecorder::attachTo (editor);
    editor.pollAt (juce::Time::getMillisecondCounterHiRes());
    const auto quiet = repaints.count();

    // The parameter moves on another thread, and join makes sure the change is done before the
    // count is read.
    std::thread automation ([&] { processor.getParameterTree().getParameter (WRTXParameterIds::space)->setValueNotifyingHost (0.9f); });
    automation.join();
    EXPECT_EQ (repaints.count(), quiet);  // nothing painted from the other thread
    editor.pollAt (juce::Time::getMillisecondCounterHiRes());
    // The change is painted only by the next poll on this thread, which must add at least five
    // repaints.
    EXPECT_GE (repaints.count(), quiet + 5);
}

TEST_F (Editor, AnAnimationStepRepaintsOnlyTheViewWhoseFrameChanged)
{
    prepareLive (processor);
    SparkEditor editor (processor);
    editor.setVisible (true);
    editor.pollAt (1000.0);  // the first poll repaints the knobs once
    auto& repaints = wrtx::testing::RepaintRecorder::attachTo (editor);
    const auto& logo = controlOf<motion::LogoView> (editor, "Logo");
    const auto& veil = controlOf<motion::VeilView> (editor, "Veil");
    ASSERT_EQ (logo.glowFrame, 0);
    ASSERT_EQ (veil.glowFrame, 0);

    playTone (processor, 0.7f, 4);
    // 33 ms after the first poll, with a 0.7 tone just played: both glow frames advance, while
    // LIVE keeps the veil's swell frame at 0.
    editor.pollAt (1033.0);
    EXPECT_GT (logo.glowFrame, 0);
    EXPECT_GT (veil.glowFrame, 0);
    EXPECT_EQ (veil.veilFrame, 0) << "no swell in LIVE";

    // Converts a view's own bounds into editor coordinates, the same space as the recorded repaint
    // areas.
    const auto moved = [&] (const juce::Component& c) { return editor.getLocalArea (&c, c.getLocalBounds()); };
    const juce::Rectangle<int> allowed[] = { moved (veil), moved (logo), moved (controlOf<spark::LedMeter> (editor, "Input meter")),
                                             moved (controlOf<spark::LedMeter> (editor, "Output meter")) };
    auto veilPainted = false, logoPainted = false;
    for (const auto& area : repaints.areas)
    {
        auto inside = false;
        for (const auto& a : allowed)
            inside = inside || a.contains (area);
        // Every repaint must lie inside a changed view or one of the two meters; the veil and the
        // logo must each be repainted over exactly their whole bounds.
        EXPECT_TRUE (inside) << area.toString() << " is more than a view that changed";
        veilPainted = veilPainted || area == allowed[0];
        logoPainted = logoPainted || area == allowed[1];
    }
    EXPECT_TRUE (veilPainted);
    EXPECT_TRUE (logoPainted);

    // The same frames again: neither view repaints.
    repaints.areas.clear();
    // One millisecond later the frames are unchanged, so no repaint may cover the whole veil or
    // logo again; the meters may still repaint.
    editor.pollAt (1034.0);
    for (const auto& area : repaints.areas)
        EXPECT_FALSE (area == allowed[0] || area == allowed[1]) << "a view repainted with its frame unchanged";
}
