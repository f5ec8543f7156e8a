/*
 * Tests the editor's command surfaces against a live processor: the preset menu and user preset
 * list, natural name ordering, preset stepping, the header keys, the settings menu, the
 * per-control MIDI learn menu, and the type, engage and live keys. The helpers flatten a
 * juce::PopupMenu's top level into Line records, so a whole menu can be compared as one list of
 * texts or searched by item id. Submenus are reached by name through submenu. MIDI learn is driven
 * by moveController, and host notifications are counted by ChangeCounter. The fixture supplies the
 * processor and a home folder for preset files.
 */
#include "editor/UserPresetList.h"
#include "plugin/Parameters.h"
#include "presets/PresetFile.h"
#include "presets/Presets.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/MessageLoop.h"

#include <vector>

using Commands = wrtx::testing::EditorFixture;
using wrtx::testing::click;
using wrtx::testing::controlOf;
using wrtx::testing::knobOf;

namespace
{
    // One top-level menu item, reduced to the fields the tests check; submenu only records whether
    // the item has one.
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
        // Walks only the top level; a submenu's own items need a separate linesOf call on that
        // submenu.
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
        // Returns the first item whose text matches exactly. The result is nullptr when no item
        // matches or when the matching item has no submenu.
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
        // Returns the first line with the id, or nullptr if there is none.
        for (const auto& line : lines)
            if (line.id == id)
                return &line;
        return nullptr;
    }

    // Appends the single ellipsis character U+2026, not three dots, as the menu texts use.
    juce::String ellipsis (const char* text) { return juce::String (text) + juce::String::charToString (0x2026); }

    /** Counts the host notifications of one parameter. */
    struct ChangeCounter : juce::AudioProcessorParameter::Listener
    {
        // Registers itself on construction and unregisters on destruction, so it must not outlive
        // the parameter it watches.
        explicit ChangeCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~ChangeCounter() override { parameter.removeListener (this); }
        // Counts value notifications only; gesture begin and end calls are ignored.
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
        juce::AudioProcessorParameter& parameter;
        int changes = 0;
    };

    void moveController (MidiLearnManager& learn, int cc, int channel)
    {
        juce::MidiBuffer midi;
        // Controller number cc on the given channel, value 100, at sample 0.
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, cc, 100), 0);
        learn.processMidi (midi);
        // The timer callback is called by hand after the MIDI, in that order, and the tests then
        // read the learn state straight away.
        learn.timerCallback();
    }
}

TEST_F (Commands, TheMenuKeysMenuHasEverythingAndThePresetFieldsOnlyThePresets)
{
    SparkEditor editor (processor);
    // true builds the full menu with the command items; false builds only the presets part used by
    // the preset fields.
    const auto full = editor.presetMenu().build (true);
    const auto shortMenu = editor.presetMenu().build (false);

    const juce::StringArray presetsPart { "Init", "-", "Ghost", "Swell", "Spirit", "Whisper", "Spoken", "-", "User" };
    auto fullTexts = presetsPart;
    fullTexts.addArray ({ "-", "Reset to default", ellipsis ("Save preset"), ellipsis ("Load preset"), "Open presets folder", "-",
                          ellipsis ("Check for updates") });
    EXPECT_EQ (textsOf (linesOf (shortMenu)), presetsPart);
    EXPECT_EQ (textsOf (linesOf (full)), fullTexts);

    const auto lines = linesOf (full);
    // Factory item ids are the table index + 1, so id 1 is Init, the current program.
    EXPECT_TRUE (find (lines, 1)->ticked) << "Init is the current program";
    for (const auto id : { PresetMenu::resetItem, PresetMenu::saveItem, PresetMenu::loadItem, PresetMenu::folderItem, PresetMenu::updateItem })
        ASSERT_NE (find (lines, id), nullptr) << id;

    // Each category's items carry the table index + 1 and the name after the category.
    const auto& table = WRTXPresets::all();
    // Starts at 1 because Init sits at the top level, outside every category submenu.
    int listed = 1;  // Init
    for (const auto* category : { "Ghost", "Swell", "Spirit", "Whisper", "Spoken" })
    {
        const auto* items = submenu (full, category);
        ASSERT_NE (items, nullptr) << category;
        for (const auto& line : linesOf (*items))
        {
            // The id minus 1 gives the preset's table index.
            const auto& preset = table[static_cast<size_t> (line.id - 1)];
            EXPECT_EQ (juce::String (category) + " / " + line.text, juce::String (preset.name));
            EXPECT_FALSE (line.ticked);
            ++listed;
        }
    }
    // The count of listed items must equal the table size, so the menu offers as many items as the
    // table holds presets.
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
    // Names chosen to test natural order and case: "take 2" must come before "Take 10", and "Take
    // 2b" between them.
    for (const auto* name : { "Take 10", "take 2", "Alpha", "Take 2b" })
        ASSERT_TRUE (WRTXPresetFile::save (processor, folder.getChildFile (juce::String (name) + ".wraithtonepreset")).ok);
    // A text file and a preset inside a subfolder must not be listed; the symbolic link to a
    // preset outside the folder must be.
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("not a preset"));
    ASSERT_TRUE (folder.getChildFile ("Old").createDirectory());
    ASSERT_TRUE (WRTXPresetFile::save (processor, folder.getChildFile ("Old/Hidden.wraithtonepreset")).ok);
    const auto outside = home.getChildFile ("Elsewhere.wraithtonepreset");
    ASSERT_TRUE (WRTXPresetFile::save (processor, outside).ok);
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("Linked.wraithtonepreset"), true));

    SparkEditor editor (processor);
    ASSERT_TRUE (editor.presetMenu().load (folder.getChildFile ("take 2.wraithtonepreset")));
    const auto menu = editor.presetMenu().build (true);
    const auto user = linesOf (*submenu (menu, "User"));
    // The result keeps the linked preset, drops the text file and the subfolder's preset, and
    // orders the names naturally, ignoring case.
    EXPECT_EQ (textsOf (user), juce::StringArray ({ "Alpha", "Linked", "take 2", "Take 2b", "Take 10" }));
    for (size_t k = 0; k < user.size(); ++k)
    {
        // User item ids are userPresetBase plus the position in this sorted list, so base + 4 is
        // "Take 10".
        EXPECT_EQ (user[k].id, PresetMenu::userPresetBase + static_cast<int> (k));
        EXPECT_EQ (user[k].ticked, user[k].text == "take 2") << user[k].text;
    }
    for (const auto& line : linesOf (menu))
        EXPECT_FALSE (line.ticked) << "no factory preset is ticked while a user preset is loaded";

    // Choosing one loads it; one that vanished since the menu was built says so and changes nothing.
    editor.presetMenu().choose (PresetMenu::userPresetBase + 4);
    EXPECT_EQ (processor.getUserPresetName(), "Take 10");
    ASSERT_TRUE (folder.getChildFile ("Alpha.wraithtonepreset").deleteFile());
    // The id still refers to Alpha's position as listed, but its file is gone, so the load fails
    // and the current user preset stays.
    editor.presetMenu().choose (PresetMenu::userPresetBase);
    EXPECT_EQ (processor.getUserPresetName(), "Take 10");
    EXPECT_EQ (editor.messages().last()["title"], "The preset was not loaded");
    EXPECT_TRUE (editor.messages().last()["text"].contains ("could not be found")) << editor.messages().last()["text"];
    // An id past the listed entries is ignored.
    editor.presetMenu().choose (PresetMenu::userPresetBase + 99);  // past the list: nothing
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
        // Only the sign of the result is checked, normalised to -1, 0 or 1.
        EXPECT_EQ ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST_F (Commands, StepsThroughTheMenuOrderWrappingBothWays)
{
    SparkEditor editor (processor);
    // Stepping follows the menu order: Init first and the last Spoken preset last.
    const auto& order = WRTXPresets::menuOrder();
    const auto last = order.back();

    // Previous from Init wraps to the end of the menu order.
    click (controlOf<spark::DarkKey> (editor, "Previous preset"));
    EXPECT_EQ (processor.getCurrentProgram(), last) << "Init steps back to the last";
    EXPECT_EQ (processor.getProgramName (last), "Spoken / Dialogue Ghost");
    click (controlOf<spark::DarkKey> (editor, "Next preset"));
    EXPECT_EQ (processor.getCurrentProgram(), order.front()) << "and forward again to Init";
    // step(+1) does what the Next key does, and the preset field shows the new program's name.
    editor.presetMenu().step (+1);
    EXPECT_EQ (processor.getCurrentProgram(), order[1]);
    EXPECT_EQ (controlOf<spark::PresetField> (editor, "Preset").presetName, processor.getProgramName (order[1]));

    // With a user preset loaded: Next goes to the first, Previous to the last.
    const auto file = WRTXPresetFile::ensureDefaultFolder().getChildFile ("Mine.wraithtonepreset");
    ASSERT_TRUE (editor.presetMenu().save (file));
    ASSERT_TRUE (editor.presetMenu().load (file));
    // With a user preset loaded, +1 goes to the first program in the order and clears the user
    // preset name.
    editor.presetMenu().step (+1);
    EXPECT_EQ (processor.getCurrentProgram(), order.front());
    EXPECT_EQ (processor.getUserPresetName(), "");
    ASSERT_TRUE (editor.presetMenu().load (file));
    // With a user preset loaded, -1 goes to the last program in the order.
    editor.presetMenu().step (-1);
    EXPECT_EQ (processor.getCurrentProgram(), last);
}

TEST_F (Commands, TheHeaderKeysCompareUndoAndReset)
{
    SparkEditor editor (processor);
    auto* haunt = processor.getParameterTree().getParameter (WRTXParameterIds::haunt);
    // One gesture, so the later Undo reverts the whole change to the default.
    haunt->beginChangeGesture();
    haunt->setValueNotifyingHost (0.9f);
    haunt->endChangeGesture();

    // A>B copies slot A into B; clicking B then makes B current with the copied value.
    click (controlOf<spark::DarkKey> (editor, "A>B"));
    click (controlOf<spark::DarkKey> (editor, "B"));
    EXPECT_EQ (processor.getCurrentSlot(), WRTXProcessor::Slot::B);
    EXPECT_TRUE (controlOf<spark::DarkKey> (editor, "B").lit);
    EXPECT_NEAR (haunt->getValue(), 0.9f, 1e-6f) << "B is a copy of A";
    click (controlOf<spark::DarkKey> (editor, "A"));
    EXPECT_EQ (processor.getCurrentSlot(), WRTXProcessor::Slot::A);

    click (controlOf<spark::DarkKey> (editor, "Undo"));
    EXPECT_NEAR (haunt->getValue(), haunt->getDefaultValue(), 1e-6f);
    click (controlOf<spark::DarkKey> (editor, "Redo"));
    EXPECT_NEAR (haunt->getValue(), 0.9f, 1e-6f);

    editor.presetMenu().choose (PresetMenu::resetItem);
    EXPECT_NEAR (haunt->getValue(), haunt->getDefaultValue(), 1e-6f);
    // Factory ids are table index + 1, so id 3 selects program 2.
    editor.presetMenu().choose (3);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    // The update item starts a check, its card over the editor; Cancel ends it.
    editor.presetMenu().choose (PresetMenu::updateItem);
    EXPECT_EQ (editor.updateChecker().getState(), orvelworks::update::UpdateChecker::State::Checking);
    ASSERT_NE (editor.updateChecker().card(), nullptr);
    EXPECT_EQ (editor.updateChecker().card()->getParentComponent(), &editor);
    EXPECT_TRUE (editor.updateChecker().card()->isVisible());
    // The secondary button (Cancel) hides the update card.
    editor.updateChecker().secondaryClicked();
    EXPECT_FALSE (editor.updateChecker().card()->isVisible());

    // Id 0 (menu dismissed) and -1 (a disabled line) must both leave the current program
    // unchanged.
    editor.presetMenu().choose (0);  // dismissed
    editor.presetMenu().choose (-1);  // a disabled line
    EXPECT_EQ (processor.getCurrentProgram(), 2);
}

TEST_F (Commands, TheSettingsMenuOffersTheSizesThatFitMidiNoticesAndAbout)
{
    SparkEditor editor (processor);
    const auto menu = editor.settingsMenu().build();
    juce::StringArray expected { "Window size", "-", "MIDI", "Right-click a control to learn it", "Clear all MIDI mappings", "-" };
    // The last line is an informational line, disabled like the MIDI hint above it.
    expected.addArray ({ ellipsis ("Third-party notices"), "-", ellipsis ("About Palewick Wraithtone Effect"), "Version 1.0.0" });
    EXPECT_EQ (textsOf (linesOf (menu)), expected);
    const auto lines = linesOf (menu);
    EXPECT_FALSE (find (lines, SettingsMenu::clearMappingsItem)->enabled) << "nothing is mapped";
    EXPECT_TRUE (lines[2].header);
    EXPECT_FALSE (lines[3].enabled);
    EXPECT_FALSE (lines[9].enabled);

    const auto sizes = linesOf (*submenu (menu, "Window size"));
    EXPECT_EQ (textsOf (sizes), juce::StringArray ({ "75 %", "100 %", "125 %", "150 %", "200 %" }));
    // Each size id is 100 plus the percentage: 175 for 75 % up to 300 for 200 %.
    const int ids[] = { 175, 200, 225, 250, 300 };
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        EXPECT_EQ (sizes[i].id, ids[i]);
        EXPECT_EQ (sizes[i].ticked, ids[i] == 200) << ids[i];
        // A size is enabled when it is the current one or when it fits; the current size stays
        // enabled even if it would not fit.
        EXPECT_EQ (sizes[i].enabled, sizes[i].ticked || editor.sizeFits (windowsize::scales[i])) << ids[i];
    }

    // 250 is 150 %, which gives a width of 1440, so 100 % is 960 wide.
    editor.settingsMenu().choose (250);
    EXPECT_EQ (editor.getWidth(), 1440);
    EXPECT_TRUE (linesOf (*submenu (editor.settingsMenu().build(), "Window size"))[3].ticked);

    auto& learn = processor.getMidiLearn();
    // A learned mapping on mix enables the clear-mappings item, which is disabled while nothing is
    // mapped.
    editor.learnMenu().choose (WRTXParameterIds::mix, LearnMenu::learnItem);
    moveController (learn, 20, 3);
    EXPECT_TRUE (find (linesOf (editor.settingsMenu().build()), SettingsMenu::clearMappingsItem)->enabled);
    editor.settingsMenu().choose (SettingsMenu::clearMappingsItem);
    EXPECT_TRUE (learn.getMappings().empty());

    editor.settingsMenu().choose (SettingsMenu::aboutItem);
    EXPECT_EQ (editor.messages().last()["title"], "Palewick Wraithtone Effect");
    // The About message holds the version, the maker and the website on separate lines.
    EXPECT_EQ (editor.messages().last()["text"], "Version 1.0.0\nOrvelworks\nhttps://orvelworks.com");
}

TEST_F (Commands, TheLearnMenuAndSequenceBindAControllerToTheControlWhoseMenuStartedIt)
{
    SparkEditor editor (processor);
    auto& learn = processor.getMidiLearn();
    // An id that matches no parameter builds an empty menu.
    EXPECT_EQ (editor.learnMenu().build ("nothing").getNumItems(), 0);

    auto lines = linesOf (editor.learnMenu().build (WRTXParameterIds::haunt));
    // The header line names the control, and "No MIDI controller mapped" is disabled while nothing
    // is mapped.
    EXPECT_EQ (textsOf (lines), juce::StringArray ({ "Haunt", "MIDI Learn", "No MIDI controller mapped", "-", "Clear all MIDI mappings" }));
    EXPECT_TRUE (lines[0].header);
    EXPECT_FALSE (lines[2].enabled);
    EXPECT_TRUE (lines[4].enabled) << "always enabled in a learn menu";

    editor.learnMenu().choose (WRTXParameterIds::haunt, LearnMenu::learnItem);
    // Choosing learn puts the manager into Listening, lights the knob's learning state and turns
    // the learn item into a cancel item.
    EXPECT_EQ (learn.getState(), MidiLearnManager::State::Listening);
    EXPECT_TRUE (knobOf (editor, WRTXParameterIds::haunt).learning);
    EXPECT_EQ (textsOf (linesOf (editor.learnMenu().build (WRTXParameterIds::haunt)))[1], "Cancel MIDI Learn");

    moveController (learn, 20, 3);
    // The first controller moved after learn starts is bound with its number and channel, the
    // learn target clears and the knob stops showing learning.
    EXPECT_EQ (learn.getState(), MidiLearnManager::State::Learned);
    int cc = 0, channel = 0;
    ASSERT_TRUE (learn.getMappingFor (WRTXParameterIds::haunt, cc, channel));
    EXPECT_EQ (cc, 20);
    EXPECT_EQ (channel, 3);
    EXPECT_EQ (editor.learnMenu().target(), "");
    EXPECT_FALSE (knobOf (editor, WRTXParameterIds::haunt).learning);
    lines = linesOf (editor.learnMenu().build (WRTXParameterIds::haunt));
    // Once mapped, the second line offers to forget the binding, with its CC number and channel,
    // and is enabled.
    EXPECT_EQ (lines[2].text, "Forget CC 20 (channel 3)");
    EXPECT_TRUE (lines[2].enabled);

    // A learn started on one control and then on another binds to the second.
    editor.learnMenu().choose (WRTXParameterIds::space, LearnMenu::learnItem);
    // A learn on live replaces the pending learn on space, so CC 21 binds only to live.
    editor.learnMenu().choose (WRTXParameterIds::live, LearnMenu::learnItem);
    moveController (learn, 21, 1);
    EXPECT_FALSE (learn.getMappingFor (WRTXParameterIds::space, cc, channel));
    ASSERT_TRUE (learn.getMappingFor (WRTXParameterIds::live, cc, channel));
    EXPECT_EQ (cc, 21);

    // Forget removes only haunt's mapping; cancel returns the manager to Idle with no target;
    // clearAll removes every mapping.
    editor.learnMenu().choose (WRTXParameterIds::haunt, LearnMenu::forgetItem);
    EXPECT_FALSE (learn.getMappingFor (WRTXParameterIds::haunt, cc, channel));
    editor.learnMenu().choose (WRTXParameterIds::drift, LearnMenu::learnItem);
    editor.learnMenu().choose (WRTXParameterIds::drift, LearnMenu::cancelLearnItem);
    EXPECT_EQ (learn.getState(), MidiLearnManager::State::Idle);
    EXPECT_EQ (editor.learnMenu().target(), "");
    editor.learnMenu().choose (WRTXParameterIds::drift, LearnMenu::clearAllItem);
    EXPECT_TRUE (learn.getMappings().empty());
}

TEST_F (Commands, TypeEngageAndLiveKeysChangeTheirParametersInGestures)
{
    SparkEditor editor (processor);
    auto& tree = processor.getParameterTree();
    ChangeCounter type (*tree.getParameter (WRTXParameterIds::type));

    auto& ghost = controlOf<wrtxkit::FootKey> (editor, "Type GHOST");
    // Clicking the type that is already lit sends no value notification and leaves the key lit.
    click (ghost);  // already GHOST
    EXPECT_EQ (type.changes, 0);
    EXPECT_TRUE (ghost.getToggleState()) << "the lit type stays lit";
    auto& restless = controlOf<wrtxkit::FootKey> (editor, "Type RESTLESS");
    // One click is one notification; the keys behave as a radio group, so RESTLESS lights and
    // GHOST goes dark.
    click (restless);
    EXPECT_EQ (type.changes, 1);
    EXPECT_EQ (processor.readSettings().type, 2);
    EXPECT_TRUE (restless.getToggleState());
    EXPECT_FALSE (ghost.getToggleState());
    click (controlOf<wrtxkit::FootKey> (editor, "Type LINGERING"));
    EXPECT_EQ (processor.readSettings().type, 3);

    auto& engage = controlOf<spark::EngageKey> (editor, "Engage");
    ASSERT_TRUE (engage.lit);
    // The lit Engage key means the effect is active; clicking it sets bypass to at least 0.5, and
    // clicking again re-engages.
    click (engage);
    EXPECT_GE (tree.getParameter (WRTXParameterIds::bypass)->getValue(), 0.5f);
    EXPECT_FALSE (engage.lit) << "clicking the lit key bypasses the effect";
    click (engage);
    EXPECT_TRUE (engage.lit);

    auto& live = controlOf<wrtxkit::FootKey> (editor, "Live");
    // Live is a plain toggle: each click flips the setting and the key's state together.
    click (live);
    EXPECT_TRUE (processor.readSettings().live);
    EXPECT_TRUE (live.getToggleState());
    click (live);
    EXPECT_FALSE (processor.readSettings().live);
}
