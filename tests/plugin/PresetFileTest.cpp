/*
 * Tests WRTXPresetFile, which names, saves, checks and loads preset files for a processor. A
 * fixture gives each test an empty temporary folder, and its write helper puts an exact text in a
 * named file. The tests pin down several behaviours. They cover the file-name rules and what a
 * saved file carries: the values and the preset name, but not the MIDI mappings or the bypass
 * switch. They also cover the one-sentence message for each refused file, the refusal to save over
 * a folder, and the one-mebibyte size limit. A refused load is checked to leave the processor's
 * values as they were.
 */
#include "plugin/PluginProcessor.h"
#include "presets/PresetFile.h"

#include <gtest/gtest.h>

namespace
{
    class PresetFiles : public ::testing::Test
    {
    protected:
        // TemporaryFile only supplies a unique path. SetUp makes a folder there and TearDown
        // removes it with everything inside.
        juce::TemporaryFile folderName;
        juce::File folder;

        void SetUp() override { folder = folderName.getFile(); ASSERT_TRUE (folder.createDirectory()); }
        void TearDown() override { folder.deleteRecursively(); }

        juce::File write (const char* name, const juce::String& text)
        {
            auto file = folder.getChildFile (name);
            file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());  // byte for byte
            if (text.isEmpty())
                file.create();  // replacing with nothing deletes the file
            return file;
        }
    };

    // A minimal accepted preset with a single PARAM. The refusal and size tests build their inputs
    // from it.
    constexpr const char* validPreset = R"(<?xml version="1.0" encoding="UTF-8"?>
<Wraithtone program="2" product="Wraithtone" productName="Palewick Wraithtone Effect" presetFormat="1" presetName="x">
  <PARAM id="haunt" value="0.25"/>
</Wraithtone>)";
} // namespace

TEST_F (PresetFiles, NamesGetThePresetExtension)
{
    struct Case { const char* chosen; const char* written; };
    // A matching extension is kept whatever its case. A suffix of 15 letters or fewer counts as an
    // extension and is replaced; 16 letters, or a suffix with a space such as "final mix", stays
    // part of the name and gains the preset extension.
    const Case cases[] {
        { "Choir.WRAITHTONEPRESET", "Choir.WRAITHTONEPRESET" },
        { "Choir.xml", "Choir.wraithtonepreset" },
        { "Choir", "Choir.wraithtonepreset" },
        { "Take 2.final mix", "Take 2.final mix.wraithtonepreset" },
        { "Choir.abcdefghijklmnop", "Choir.abcdefghijklmnop.wraithtonepreset" },  // 16 letters: not an extension
        { "Choir.abcdefghijklmno", "Choir.wraithtonepreset" },                   // 15 letters: one
    };
    for (const auto& c : cases)
        EXPECT_EQ (WRTXPresetFile::withExtension (folder.getChildFile (c.chosen)).getFileName(), c.written) << c.chosen;
    // An empty File stays empty rather than becoming a bare extension.
    EXPECT_EQ (WRTXPresetFile::withExtension (juce::File()), juce::File());

    // Only the text after the slash is used, trimmed. A blank name becomes "My preset".
    EXPECT_EQ (WRTXPresetFile::suggestedFileName ("Swell / Hook Swell"), "Hook Swell");
    EXPECT_EQ (WRTXPresetFile::suggestedFileName ("  "), "My preset");
    EXPECT_EQ (WRTXPresetFile::suggestedFileName ("Init"), "Init");
    EXPECT_TRUE (WRTXPresetFile::defaultFolder().getFullPathName().endsWith ("Orvelworks/Wraithtone/Presets"));
}

TEST_F (PresetFiles, SavingAndLoadingCarryTheSettingsButNeverTheMappingsOrSwitches)
{
    WRTXProcessor saved;
    saved.getParameterTree().getParameter ("haunt")->setValueNotifyingHost (0.9f);
    saved.getParameterTree().getParameter ("bypass")->setValueNotifyingHost (1.0f);
    // The learn steps run in this order, ending with completeLearn binding controller 3 on channel
    // 1 to haunt. This gives the saved processor a mapping the file must leave out.
    saved.getMidiLearn().startLearn();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 3, 0), 0);
    saved.getMidiLearn().processMidi (midi);
    saved.getMidiLearn().timerCallback();
    saved.getMidiLearn().completeLearn ("haunt");

    // The .xml suffix is replaced by the preset extension. The user preset name is taken from the
    // file name without its extension.
    const auto outcome = WRTXPresetFile::save (saved, folder.getChildFile ("Night Choir.xml"));
    ASSERT_TRUE (outcome.ok) << outcome.message;
    EXPECT_EQ (outcome.file.getFileName(), "Night Choir.wraithtonepreset");
    EXPECT_EQ (saved.getUserPresetName(), "Night Choir");
    EXPECT_FALSE (outcome.file.loadFileAsString().contains ("MIDI_MAPPINGS"));
    EXPECT_TRUE (outcome.file.loadFileAsString().contains ("presetName=\"Night Choir\""));

    WRTXProcessor loaded;
    const auto result = WRTXPresetFile::load (loaded, outcome.file);
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_FLOAT_EQ (loaded.getParameterTree().getParameter ("haunt")->getValue(), 0.9f);
    // Bypass was on when saved, but it loads as off.
    EXPECT_EQ (loaded.getParameterTree().getParameter ("bypass")->getValue(), 0.0f);
    EXPECT_TRUE (loaded.getMidiLearn().getMappings().empty());
    // After a load the tag is "user:" followed by the preset name.
    EXPECT_EQ (loaded.presetTag(), "user:Night Choir");
}

TEST_F (PresetFiles, EveryRefusalSaysWhyInOneSentence)
{
    // Dropping the last five characters leaves the closing tag incomplete.
    const juce::String truncated = juce::String (validPreset).dropLastCharacters (5);
    const juce::String other = R"(<Wraithtone product="Gloomverb" productName="Gloomverb Deluxe"><PARAM id="a" value="1"/></Wraithtone>)";
    const juce::String otherNoName = R"(<Wraithtone product="Gloomverb"><PARAM id="a" value="1"/></Wraithtone>)";
    const juce::String otherTag = R"(<Gloom><PARAM id="a" value="1"/></Gloom>)";
    const juce::String empty = R"(<Wraithtone product="Wraithtone"/>)";
    const juce::String unitValue = R"(<Wraithtone><PARAM id="output" value="3 dB"/></Wraithtone>)";
    const juce::String instruction = R"(<?xml version="1.0"?><Wraithtone><PARAM id="haunt" value="1"/><?x?>b</Wraithtone>)";
    // An exponent this long counts as damage, not a number to parse.
    const juce::String hugeExponent = R"(<Wraithtone><PARAM id="haunt" value="1e1000003814"/></Wraithtone>)";

    struct Case { juce::File file; const char* message; };
    // Each message quotes the file name. A wrong extension is refused even when the content is
    // valid. A file from another product is named by its productName, falling back to product. A
    // root with no PARAM, or whose only value carries a unit, counts as having no settings.
    const Case cases[] {
        { write ("valid.txt", validPreset), "\"valid.txt\" is not a Palewick Wraithtone Effect preset. Palewick Wraithtone Effect presets end in .wraithtonepreset." },
        { folder.getChildFile ("missing.wraithtonepreset"), "\"missing.wraithtonepreset\" could not be found." },
        { write ("empty.wraithtonepreset", ""), "\"empty.wraithtonepreset\" is empty, so it was not loaded." },
        { write ("cut.wraithtonepreset", truncated), "\"cut.wraithtonepreset\" is damaged or incomplete, so it was not loaded." },
        { write ("pi.wraithtonepreset", instruction), "\"pi.wraithtonepreset\" is damaged or incomplete, so it was not loaded." },
        { write ("exp.wraithtonepreset", hugeExponent), "\"exp.wraithtonepreset\" is damaged or incomplete, so it was not loaded." },
        { write ("other.wraithtonepreset", other), "\"other.wraithtonepreset\" is a preset for Gloomverb Deluxe, so it was not loaded." },
        { write ("other2.wraithtonepreset", otherNoName), "\"other2.wraithtonepreset\" is a preset for Gloomverb, so it was not loaded." },
        { write ("tag.wraithtonepreset", otherTag), "\"tag.wraithtonepreset\" is not a Palewick Wraithtone Effect preset, so it was not loaded." },
        { write ("none.wraithtonepreset", empty), "\"none.wraithtonepreset\" has no Palewick Wraithtone Effect settings in it, so it was not loaded." },
        { write ("unit.wraithtonepreset", unitValue), "\"unit.wraithtonepreset\" has no Palewick Wraithtone Effect settings in it, so it was not loaded." },
    };

    WRTXProcessor p;
    // Drift is moved off its default, so a refused load that still reset values would show up.
    p.getParameterTree().getParameter ("drift")->setValueNotifyingHost (0.1f);
    for (const auto& c : cases)
    {
        const auto outcome = WRTXPresetFile::load (p, c.file);
        EXPECT_FALSE (outcome.ok);
        EXPECT_EQ (outcome.message, c.message);
        EXPECT_FLOAT_EQ (p.getParameterTree().getParameter ("drift")->getValue(), 0.1f);  // nothing changed
    }

    // Invalid UTF-8 is damage too, found before the parser sees it.
    auto broken = folder.getChildFile ("bytes.wraithtonepreset");
    broken.replaceWithData ("<Wraithtone a=\"\xC3\"><PARAM id=\"haunt\" value=\"1\"/></Wraithtone>", 58);
    EXPECT_EQ (WRTXPresetFile::check (broken).message, "\"bytes.wraithtonepreset\" is damaged or incomplete, so it was not loaded.");

    // Blank lines after the closing tag are fine.
    EXPECT_TRUE (WRTXPresetFile::check (write ("blank.wraithtonepreset", juce::String (validPreset) + "\n\n\n")).ok);
}

TEST_F (PresetFiles, SavingOntoAFolderOfThatNameRefusesAndLeavesTheFolderAlone)
{
    // A folder with exactly the preset's file name, holding a file of its own.
    auto taken = folder.getChildFile ("Choir.wraithtonepreset");
    ASSERT_TRUE (taken.createDirectory());
    const auto inside = taken.getChildFile ("take 1.wav");
    ASSERT_TRUE (inside.replaceWithText ("audio"));

    WRTXProcessor p;
    p.setUserPresetName ("Before");
    // The outcome message gives the full path, and the user preset name stays unchanged on
    // failure.
    const auto outcome = WRTXPresetFile::save (p, taken);

    EXPECT_FALSE (outcome.ok);
    EXPECT_EQ (outcome.message, "The preset could not be written to " + taken.getFullPathName() + ". Check that the folder is not read-only.");
    EXPECT_TRUE (taken.isDirectory());
    EXPECT_EQ (inside.loadFileAsString(), "audio");
    EXPECT_EQ (p.getUserPresetName(), "Before");
}

TEST_F (PresetFiles, TheSizeLimitIsOneMebibyte)
{
    auto sized = [&] (const char* name, int bytes)
    {
        // A valid preset padded with blank lines to an exact size.
        juce::String text (validPreset);
        // Pads with spaces up to the exact byte count, measured in UTF-8 bytes.
        text << juce::String::repeatedString (" ", bytes - static_cast<int> (text.getNumBytesAsUTF8()));
        return write (name, text);
    };

    // Exactly 1048576 bytes, one mebibyte, is accepted; one byte more is refused as too large.
    EXPECT_TRUE (WRTXPresetFile::check (sized ("limit.wraithtonepreset", 1048576)).ok);
    EXPECT_EQ (WRTXPresetFile::check (sized ("over.wraithtonepreset", 1048577)).message,
               "\"over.wraithtonepreset\" is too large to be a preset, so it was not loaded.");
}
