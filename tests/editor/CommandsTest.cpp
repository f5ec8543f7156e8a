#include "editor/UserPresetList.h"
#include "plugin/Parameters.h"
#include "presets/PresetFile.h"
#include "presets/Presets.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/MessageLoop.h"

#include <vector>

using Commands = wrtx::testing::EditorFixture;

namespace
{
    struct Line
    {
        int id;
        juce::String text;
        bool enabled, ticked, submenu, separator, header;
    };

    /** The menu's top level, item by item. */
    std::vector<Line> linesOf (const juce::PopupMenu& menu)
    {
        std::vector<Line> lines;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            lines.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.subMenu != nullptr, item.isSeparator,
                               item.isSectionHeader });
        }
        return lines;
    }

    const juce::PopupMenu* submenu (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == name)
                return it.getItem().subMenu.get();
        return nullptr;
    }

    juce::StringArray textsOf (const std::vector<Line>& lines)
    {
        juce::StringArray texts;
        for (const auto& line : lines)
            texts.add (line.separator ? "-" : line.text);
        return texts;
    }

    const Line* find (const std::vector<Line>& lines, int id)
    {
        for (const auto& line : lines)
            if (line.id == id)
                return &line;
        return nullptr;
    }

    juce::String ellipsis (const char* text) { return juce::String (text) + juce::String::charToString (0x2026); }

    /** Counts the host notifications of one parameter. */
    struct ChangeCounter : juce::AudioProcessorParameter::Listener
    {
        explicit ChangeCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~ChangeCounter() override { parameter.removeListener (this); }
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
        juce::AudioProcessorParameter& parameter;
        int changes = 0;
    };

    void moveController (MidiLearnManager& learn, int cc, int channel)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, cc, 100), 0);
        learn.processMidi (midi);
        learn.timerCallback();
    }
}

TEST_F (Commands, TheMenuKeysMenuHasEverythingAndThePresetFieldsOnlyThePresets)
{
    SparkEditor editor (processor);
    const auto full = editor.buildMainMenu (true);
    const auto shortMenu = editor.buildMainMenu (false);

    const juce::StringArray presetsPart { "Init", "-", "Ghost", "Swell", "Spirit", "Whisper", "Spoken", "-", "User" };
    auto fullTexts = presetsPart;
    fullTexts.addArray ({ "-", "Reset to default", ellipsis ("Save preset"), ellipsis ("Load preset"), "Open presets folder", "-",
                          ellipsis ("Check for updates") });
    EXPECT_EQ (textsOf (linesOf (shortMenu)), presetsPart);
    EXPECT_EQ (textsOf (linesOf (full)), fullTexts);

    const auto lines = linesOf (full);
    EXPECT_TRUE (find (lines, 1)->ticked) << "Init is the current program";
    for (const auto id : { SparkEditor::resetItem, SparkEditor::saveItem, SparkEditor::loadItem, SparkEditor::folderItem, SparkEditor::updateItem })
        ASSERT_NE (find (lines, id), nullptr) << id;

    // Each category's items carry the table index + 1 and the name after the category.
    const auto& table = WRTXPresets::all();
    int listed = 1;  // Init
    for (const auto* category : { "Ghost", "Swell", "Spirit", "Whisper", "Spoken" })
    {
        const auto* items = submenu (full, category);
        ASSERT_NE (items, nullptr) << category;
        for (const auto& line : linesOf (*items))
        {
            const auto& preset = table[static_cast<size_t> (line.id - 1)];
            EXPECT_EQ (juce::String (category) + " / " + line.text, juce::String (preset.name));
            EXPECT_FALSE (line.ticked);
            ++listed;
        }
    }
    EXPECT_EQ (listed, static_cast<int> (table.size()));

    // No files yet: one disabled line.
    const auto user = linesOf (*submenu (full, "User"));
    ASSERT_EQ (user.size(), 1u);
    EXPECT_EQ (user[0].text, "No saved presets yet");
    EXPECT_FALSE (user[0].enabled);
}

TEST_F (Commands, UserPresetsAreListedInNaturalOrderIgnoringCaseAndTickedWhenLoaded)
{
    const auto folder = WRTXPresetFile::ensureDefaultFolder();
    for (const auto* name : { "Take 10", "take 2", "Alpha", "Take 2b" })
        ASSERT_TRUE (WRTXPresetFile::save (processor, folder.getChildFile (juce::String (name) + ".wraithtonepreset")).ok);
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("not a preset"));
    ASSERT_TRUE (folder.getChildFile ("Old").createDirectory());
    ASSERT_TRUE (WRTXPresetFile::save (processor, folder.getChildFile ("Old/Hidden.wraithtonepreset")).ok);
    const auto outside = home.getChildFile ("Elsewhere.wraithtonepreset");
    ASSERT_TRUE (WRTXPresetFile::save (processor, outside).ok);
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("Linked.wraithtonepreset"), true));

    SparkEditor editor (processor);
    ASSERT_TRUE (editor.loadPresetFile (folder.getChildFile ("take 2.wraithtonepreset")));
    const auto menu = editor.buildMainMenu (true);
    const auto user = linesOf (*submenu (menu, "User"));
    EXPECT_EQ (textsOf (user), juce::StringArray ({ "Alpha", "Linked", "take 2", "Take 2b", "Take 10" }));
    for (size_t k = 0; k < user.size(); ++k)
    {
        EXPECT_EQ (user[k].id, SparkEditor::userPresetBase + static_cast<int> (k));
        EXPECT_EQ (user[k].ticked, user[k].text == "take 2") << user[k].text;
    }
    for (const auto& line : linesOf (menu))
        EXPECT_FALSE (line.ticked) << "no factory preset is ticked while a user preset is loaded";

    // Choosing one loads it; one that vanished since the menu was built says so and changes nothing.
    editor.chooseMainItem (SparkEditor::userPresetBase + 4);
    EXPECT_EQ (processor.getUserPresetName(), "Take 10");
    ASSERT_TRUE (folder.getChildFile ("Alpha.wraithtonepreset").deleteFile());
    editor.chooseMainItem (SparkEditor::userPresetBase);
    EXPECT_EQ (processor.getUserPresetName(), "Take 10");
    EXPECT_EQ (editor.lastMessage()["title"], "The preset was not loaded");
    EXPECT_TRUE (editor.lastMessage()["text"].contains ("could not be found")) << editor.lastMessage()["text"];
    editor.chooseMainItem (SparkEditor::userPresetBase + 99);  // past the list: nothing
    EXPECT_EQ (processor.getUserPresetName(), "Take 10");
}

TEST (UserPresetList, ComparesNaturally)
{
    struct Case { const char* a; const char* b; int sign; };
    const Case cases[] = {
        { "Take 2", "Take 10", -1 }, { "take 2", "Take 10", -1 }, { "Take 10", "Take 9", 1 }, { "a", "B", -1 },
        { "B", "a", 1 }, { "x007", "x7", -1 }, { "x7", "x007", 1 }, { "abc", "abcd", -1 }, { "v1.10", "v1.9", 1 },
        { "Same", "Same", 0 }, { "", "a", -1 },
    };
    for (const auto& c : cases)
    {
        const auto result = UserPresetList::compareNatural (c.a, c.b);
        EXPECT_EQ ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST_F (Commands, StepsThroughTheMenuOrderWrappingBothWays)
{
    SparkEditor editor (processor);
    const auto& order = WRTXPresets::menuOrder();
    const auto last = order.back();

    editor.headerKeyClicked ("Previous preset");
    EXPECT_EQ (processor.getCurrentProgram(), last) << "Init steps back to the last";
    EXPECT_EQ (processor.getProgramName (last), "Spoken / Dialogue Ghost");
    editor.headerKeyClicked ("Next preset");
    EXPECT_EQ (processor.getCurrentProgram(), order.front()) << "and forward again to Init";
    editor.stepPreset (+1);
    EXPECT_EQ (processor.getCurrentProgram(), order[1]);
    EXPECT_EQ (editor.presetField.presetName, processor.getProgramName (order[1]));

    // With a user preset loaded: Next goes to the first, Previous to the last.
    const auto file = WRTXPresetFile::ensureDefaultFolder().getChildFile ("Mine.wraithtonepreset");
    ASSERT_TRUE (editor.savePresetFile (file));
    ASSERT_TRUE (editor.loadPresetFile (file));
    editor.stepPreset (+1);
    EXPECT_EQ (processor.getCurrentProgram(), order.front());
    EXPECT_EQ (processor.getUserPresetName(), "");
    ASSERT_TRUE (editor.loadPresetFile (file));
    editor.stepPreset (-1);
    EXPECT_EQ (processor.getCurrentProgram(), last);
}

TEST_F (Commands, TheHeaderKeysCompareUndoAndReset)
{
    SparkEditor editor (processor);
    auto* haunt = processor.getParameterTree().getParameter (WRTXParams::haunt);
    haunt->beginChangeGesture();
    haunt->setValueNotifyingHost (0.9f);
    haunt->endChangeGesture();

    editor.headerKeyClicked ("A>B");
    editor.headerKeyClicked ("B");
    EXPECT_EQ (processor.getCurrentSlot(), WRTXProcessor::Slot::B);
    EXPECT_TRUE (editor.headerKey ("B")->lit);
    EXPECT_NEAR (haunt->getValue(), 0.9f, 1e-6f) << "B is a copy of A";
    editor.headerKeyClicked ("A");
    EXPECT_EQ (processor.getCurrentSlot(), WRTXProcessor::Slot::A);

    editor.headerKeyClicked ("Undo");
    EXPECT_NEAR (haunt->getValue(), haunt->getDefaultValue(), 1e-6f);
    editor.headerKeyClicked ("Redo");
    EXPECT_NEAR (haunt->getValue(), 0.9f, 1e-6f);

    editor.chooseMainItem (SparkEditor::resetItem);
    EXPECT_NEAR (haunt->getValue(), haunt->getDefaultValue(), 1e-6f);
    editor.chooseMainItem (3);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    // The update item starts a check, its card over the editor; Cancel ends it.
    editor.chooseMainItem (SparkEditor::updateItem);
    EXPECT_EQ (editor.updates.getState(), orvelworks::update::UpdateChecker::State::Checking);
    ASSERT_NE (editor.updates.card(), nullptr);
    EXPECT_EQ (editor.updates.card()->getParentComponent(), &editor);
    EXPECT_TRUE (editor.updates.card()->isVisible());
    editor.updates.secondaryClicked();
    EXPECT_FALSE (editor.updates.card()->isVisible());

    editor.chooseMainItem (0);  // dismissed
    editor.chooseMainItem (-1);  // a disabled line
    EXPECT_EQ (processor.getCurrentProgram(), 2);
}

TEST_F (Commands, TheSettingsMenuOffersTheSizesThatFitMidiNoticesAndAbout)
{
    SparkEditor editor (processor);
    const auto menu = editor.buildSettingsMenu();
    juce::StringArray expected { "Window size", "-", "MIDI", "Right-click a control to learn it", "Clear all MIDI mappings", "-" };
    expected.addArray ({ ellipsis ("Third-party notices"), "-", ellipsis ("About Palewick Wraithtone Effect"), "Version 1.0.0" });
    EXPECT_EQ (textsOf (linesOf (menu)), expected);
    const auto lines = linesOf (menu);
    EXPECT_FALSE (find (lines, SparkEditor::clearMappingsItem)->enabled) << "nothing is mapped";
    EXPECT_TRUE (lines[2].header);
    EXPECT_FALSE (lines[3].enabled);
    EXPECT_FALSE (lines[9].enabled);

    const auto sizes = linesOf (*submenu (menu, "Window size"));
    EXPECT_EQ (textsOf (sizes), juce::StringArray ({ "75 %", "100 %", "125 %", "150 %", "200 %" }));
    const int ids[] = { 175, 200, 225, 250, 300 };
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        EXPECT_EQ (sizes[i].id, ids[i]);
        EXPECT_EQ (sizes[i].ticked, ids[i] == 200) << ids[i];
        EXPECT_EQ (sizes[i].enabled, sizes[i].ticked || editor.sizeFits (windowsize::scales[i])) << ids[i];
    }

    editor.chooseSettingsItem (250);
    EXPECT_EQ (editor.getWidth(), 1440);
    EXPECT_TRUE (linesOf (*submenu (editor.buildSettingsMenu(), "Window size"))[3].ticked);

    auto& learn = processor.getMidiLearn();
    editor.learnChosen (WRTXParams::mix, SparkEditor::learnItem);
    moveController (learn, 20, 3);
    EXPECT_TRUE (find (linesOf (editor.buildSettingsMenu()), SparkEditor::clearMappingsItem)->enabled);
    editor.chooseSettingsItem (SparkEditor::clearMappingsItem);
    EXPECT_TRUE (learn.getMappings().empty());

    editor.chooseSettingsItem (SparkEditor::aboutItem);
    EXPECT_EQ (editor.lastMessage()["title"], "Palewick Wraithtone Effect");
    EXPECT_EQ (editor.lastMessage()["text"], "Version 1.0.0\nOrvelworks\nhttps://orvelworks.com");
}

TEST_F (Commands, TheLearnMenuAndSequenceBindAControllerToTheControlWhoseMenuStartedIt)
{
    SparkEditor editor (processor);
    auto& learn = processor.getMidiLearn();
    EXPECT_EQ (editor.learnMenuFor ("nothing").getNumItems(), 0);

    auto lines = linesOf (editor.learnMenuFor (WRTXParams::haunt));
    EXPECT_EQ (textsOf (lines), juce::StringArray ({ "Haunt", "MIDI Learn", "No MIDI controller mapped", "-", "Clear all MIDI mappings" }));
    EXPECT_TRUE (lines[0].header);
    EXPECT_FALSE (lines[2].enabled);
    EXPECT_TRUE (lines[4].enabled) << "always enabled in a learn menu";

    editor.learnChosen (WRTXParams::haunt, SparkEditor::learnItem);
    EXPECT_EQ (learn.getState(), MidiLearnManager::State::Listening);
    EXPECT_TRUE (editor.knobFor (WRTXParams::haunt)->learning);
    EXPECT_EQ (textsOf (linesOf (editor.learnMenuFor (WRTXParams::haunt)))[1], "Cancel MIDI Learn");

    moveController (learn, 20, 3);
    EXPECT_EQ (learn.getState(), MidiLearnManager::State::Learned);
    int cc = 0, channel = 0;
    ASSERT_TRUE (learn.getMappingFor (WRTXParams::haunt, cc, channel));
    EXPECT_EQ (cc, 20);
    EXPECT_EQ (channel, 3);
    EXPECT_EQ (editor.getLearnTarget(), "");
    EXPECT_FALSE (editor.knobFor (WRTXParams::haunt)->learning);
    lines = linesOf (editor.learnMenuFor (WRTXParams::haunt));
    EXPECT_EQ (lines[2].text, "Forget CC 20 (channel 3)");
    EXPECT_TRUE (lines[2].enabled);

    // A learn started on one control and then on another binds to the second.
    editor.learnChosen (WRTXParams::space, SparkEditor::learnItem);
    editor.learnChosen (WRTXParams::live, SparkEditor::learnItem);
    moveController (learn, 21, 1);
    EXPECT_FALSE (learn.getMappingFor (WRTXParams::space, cc, channel));
    ASSERT_TRUE (learn.getMappingFor (WRTXParams::live, cc, channel));
    EXPECT_EQ (cc, 21);

    editor.learnChosen (WRTXParams::haunt, SparkEditor::forgetItem);
    EXPECT_FALSE (learn.getMappingFor (WRTXParams::haunt, cc, channel));
    editor.learnChosen (WRTXParams::drift, SparkEditor::learnItem);
    editor.learnChosen (WRTXParams::drift, SparkEditor::cancelLearnItem);
    EXPECT_EQ (learn.getState(), MidiLearnManager::State::Idle);
    EXPECT_EQ (editor.getLearnTarget(), "");
    editor.learnChosen (WRTXParams::drift, SparkEditor::clearAllItem);
    EXPECT_TRUE (learn.getMappings().empty());
}

TEST_F (Commands, TypeEngageAndLiveKeysChangeTheirParametersInGestures)
{
    SparkEditor editor (processor);
    auto& tree = processor.getParameterTree();
    ChangeCounter type (*tree.getParameter (WRTXParams::type));

    editor.chooseType (0);  // already GHOST
    EXPECT_EQ (type.changes, 0);
    editor.typeKeys[2]->triggerClick();  // a click, as the key's own
    EXPECT_TRUE (wrtx::testing::runMessagesUntil ([&] { return type.changes > 0; }));
    EXPECT_EQ (type.changes, 1);
    EXPECT_EQ (processor.readSettings().type, 2);
    EXPECT_TRUE (editor.typeKeys[2]->getToggleState());
    editor.chooseType (9);  // held to the last type
    EXPECT_EQ (processor.readSettings().type, 3);

    ASSERT_TRUE (editor.engageKey.lit);
    editor.toggleEngage();
    EXPECT_GE (tree.getParameter (WRTXParams::bypass)->getValue(), 0.5f);
    EXPECT_FALSE (editor.engageKey.lit) << "clicking the lit key bypasses the effect";
    editor.toggleEngage();
    EXPECT_TRUE (editor.engageKey.lit);

    editor.toggleLive();
    EXPECT_TRUE (processor.readSettings().live);
    EXPECT_TRUE (editor.liveKey.getToggleState());
    editor.toggleLive();
    EXPECT_FALSE (processor.readSettings().live);
}
