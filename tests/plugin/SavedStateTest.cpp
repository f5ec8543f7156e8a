/*
 * Tests the processor's host state: getStateInformation and setStateInformation, the XmlGuard
 * checks that screen a blob before it is parsed, and loading a user preset from XML. stateOf
 * captures the state as bytes, so a test can assert that a refused blob left it byte for byte
 * unchanged. blobOf wraps arbitrary bytes in the framework's binary envelope, so unsafe XML
 * reaches the guard instead of failing the envelope check first. The round trip covers every
 * parameter, the program, both compare slots, MIDI mappings and an empty undo history.
 * loadUserPresetState is shown to apply a preset as one undoable step that leaves bypass alone.
 */
#include "plugin/PluginProcessor.h"
#include "presets/XmlGuard.h"
#include "tests/plugin/ParameterMoves.h"

#include <gtest/gtest.h>

using wrtx::testing::turn;
using wrtx::testing::valueOf;

namespace
{
    juce::MemoryBlock stateOf (WRTXProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // The framework's state wrapper around raw bytes, valid or not.
    juce::MemoryBlock blobOf (const std::string& bytes)
    {
        juce::MemoryBlock block;
        // false makes the stream write from the start of block rather than after any existing
        // content.
        juce::MemoryOutputStream out (block, false);
        // Header value, then the text length, the bytes, and a trailing zero byte.
        out.writeInt (0x21324356);
        out.writeInt (static_cast<int> (bytes.size()));
        out.write (bytes.data(), bytes.size());
        out.writeByte (0);
        return block;
    }
} // namespace

TEST (SavedState, ARoundTripBringsBackEverything)
{
    WRTXProcessor saved;
    turn (saved, "haunt", 0.35f);
    turn (saved, "output", -6.0f);
    // Slot A gets program 3 with space turned to 0.9; then slot B becomes active and only drift is
    // turned there. Drift is never turned in slot A, so its 0.75 there comes with program 3.
    saved.setCurrentProgram (3);
    turn (saved, "space", 0.9f);
    saved.selectCompareSlot (WRTXProcessor::Slot::B);
    turn (saved, "drift", 0.1f);
    saved.getMidiLearn().startLearn();
    saved.getMidiLearn().processMidi ([] { juce::MidiBuffer m; m.addEvent (juce::MidiMessage::controllerEvent (2, 11, 0), 0); return m; }());
    saved.getMidiLearn().timerCallback();
    saved.getMidiLearn().completeLearn ("whisper");

    WRTXProcessor restored;
    // Mix is changed on the restoring instance, so a restore that left untouched values in place
    // would fail the comparison.
    turn (restored, "mix", 0.2f);
    const auto block = stateOf (saved);
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    for (const auto* id : { "haunt", "whisper", "drift", "space", "type", "live", "mix", "input", "output", "bypass" })
        EXPECT_EQ (valueOf (restored, id), valueOf (saved, id)) << id;
    EXPECT_EQ (restored.getCurrentProgram(), 3);
    EXPECT_EQ (restored.getCurrentSlot(), WRTXProcessor::Slot::B);
    int cc = 0, channel = 0;
    EXPECT_TRUE (restored.getMidiLearn().getMappingFor ("whisper", cc, channel));
    EXPECT_EQ (cc, 11);
    // A restore starts with an empty undo history, not with the restore itself as a step.
    EXPECT_FALSE (restored.getUndoHistory().canUndo());

    // The other slot (A) comes back with its values and its preset.
    restored.selectCompareSlot (WRTXProcessor::Slot::A);
    EXPECT_FLOAT_EQ (valueOf (restored, "drift"), 0.75f);
    EXPECT_FLOAT_EQ (valueOf (restored, "space"), 0.9f);
    EXPECT_EQ (restored.getCurrentProgram(), 3);
}

TEST (SavedState, SlotBWithoutAnOtherSlotAndForeignStateAreHandled)
{
    WRTXProcessor p;
    // State built from the tree alone, plus a COMPARE element naming B and no data for the other
    // slot.
    auto xml = p.getParameterTree().copyState().createXml();
    auto* compare = xml->createNewChildElement ("COMPARE");
    compare->setAttribute ("active", "B");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (p.getCurrentSlot(), WRTXProcessor::Slot::B);

    turn (p, "haunt", 0.7f);
    const auto before = stateOf (p);
    // A root the processor does not know must leave the state byte-identical.
    juce::XmlElement foreign ("SomethingElse");
    foreign.setAttribute ("program", 4);
    juce::AudioProcessor::copyXmlToBinary (foreign, block);
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (stateOf (p), before);
}

TEST (SavedState, UnsafeOrDamagedBlobsAreRefusedBeforeTheParserSeesThem)
{
    WRTXProcessor p;
    turn (p, "haunt", 0.7f);
    const auto before = stateOf (p);

    // In order: a processing instruction after the declaration, invalid UTF-8, an overlong
    // exponent, bytes without the envelope, and an empty block.
    const std::vector<juce::MemoryBlock> refused {
        blobOf (R"(<?xml version="1.0" encoding="UTF-8"?><Wraithtone><PARAM id="haunt" value="0.1"/><?x?>b</Wraithtone>)"),
        blobOf ("<Wraithtone a=\"\xC3\"/>"),
        blobOf (R"(<Wraithtone program="1"><PARAM id="haunt" value="1e1000003814"/></Wraithtone>)"),
        juce::MemoryBlock ("garbage", 7),
        juce::MemoryBlock(),
    };

    for (const auto& block : refused)
    {
        p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        EXPECT_EQ (stateOf (p), before);
    }

    // Raw invalid bytes in the text, past what a String would hold.
    juce::MemoryBlock raw;
    {
        juce::MemoryOutputStream out (raw, false);
        out.writeInt (0x21324356);
        out.writeInt (12);
        out.write ("<Wraithtone\xF5\xFF/>", 13);
    }
    // readStateBlob returns null for these bytes, so setStateInformation leaves the state
    // unchanged.
    EXPECT_EQ (XmlGuard::readStateBlob (raw.getData(), static_cast<int> (raw.getSize())), nullptr);
    p.setStateInformation (raw.getData(), static_cast<int> (raw.getSize()));
    EXPECT_EQ (stateOf (p), before);
}

TEST (SavedState, Utf8IsCheckedStrictly)
{
    struct Case { std::string bytes; bool valid; };
    // The embedded zero byte is valid, so the given length, not a terminator, bounds the check.
    const Case cases[] {
        { "plain", true }, { "\xC3\xA9", true }, { "\xE2\x82\xAC", true }, { "\xF0\x9F\x91\xBB", true },
        { "\xC3", false }, { "\x80", false }, { "\xC0\xAF", false }, { "\xED\xA0\x80", false },
        { "\xF4\x90\x80\x80", false }, { "\xE2\x82", false }, { std::string ("a\0b", 3), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (XmlGuard::isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.bytes;

    // Five or more exponent digits are flagged, with or without a sign: 99999 and -12345 are
    // flagged, 9999 is not. An e that does not follow a number, as in "Take e12345", is not
    // flagged.
    const std::pair<std::string, bool> exponents[] { { "1e99999", true }, { "2.E-12345", true }, { "1e9999", false },
                                                     { "Take e12345", false }, { "0.5", false } };
    for (const auto& [text, overlong] : exponents)
        EXPECT_EQ (XmlGuard::hasOverlongExponent (text.data(), text.size()), overlong) << text;

    // A declaration alone is allowed; any further <? ?> after it is flagged.
    const std::string declarationOnly = R"(<?xml version="1.0"?><a/>)";
    const std::string instructionInside = R"(<?xml version="1.0"?><a><?x?></a>)";
    EXPECT_FALSE (XmlGuard::hasInstructionAfterDeclaration (declarationOnly.data(), declarationOnly.size()));
    EXPECT_TRUE (XmlGuard::hasInstructionAfterDeclaration (instructionInside.data(), instructionInside.size()));
}

TEST (UserPresets, ALoadedPresetSetsEveryValueButTheSwitchesAsOneStep)
{
    WRTXProcessor p;
    p.getParameterTree().getParameter ("bypass")->setValueNotifyingHost (1.0f);
    turn (p, "drift", 0.9f);

    juce::XmlElement preset ("Wraithtone");
    preset.setAttribute ("program", 5);
    for (const auto& [id, value] : { std::pair { "haunt", 0.25f }, std::pair { "bypass", 0.0f }, std::pair { "type", 2.0f } })
    {
        auto* param = preset.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    }

    // A preset root named after the product is accepted; the program attribute sets the current
    // program.
    ASSERT_TRUE (p.loadUserPresetState (preset, "Night Choir"));
    EXPECT_FLOAT_EQ (valueOf (p, "haunt"), 0.25f);
    // Parameters absent from the preset return to their defaults, so drift goes from 0.9 to 0.5.
    EXPECT_FLOAT_EQ (valueOf (p, "drift"), 0.5f);  // missing: back to its default
    EXPECT_EQ (valueOf (p, "type"), 2.0f);
    EXPECT_EQ (valueOf (p, "bypass"), 1.0f);       // never touched
    EXPECT_EQ (p.getCurrentProgram(), 5);
    EXPECT_EQ (p.presetTag(), "user:Night Choir");

    // One undo reverts the whole load, values and preset tag together.
    p.getUndoHistory().undo();
    EXPECT_FLOAT_EQ (valueOf (p, "drift"), 0.9f);
    EXPECT_EQ (p.presetTag(), "program:0");

    EXPECT_FALSE (p.loadUserPresetState (juce::XmlElement ("Other"), "x"));

    p.getMidiLearn().clearAllMappings();
    // The user preset XML leaves out mappings and compare data but keeps the program attribute.
    const auto xml = p.userPresetXml();
    EXPECT_EQ (xml->getChildByName ("MIDI_MAPPINGS"), nullptr);
    EXPECT_EQ (xml->getChildByName ("COMPARE"), nullptr);
    EXPECT_TRUE (xml->hasAttribute ("program"));
}

TEST (SavedState, WholeNumbersFromSavedDataAreReadWithoutOverflow)
{
    // readInt trims spaces and accepts a leading sign. It returns the fallback for too many
    // digits, trailing text, empty text or a bare sign.
    const std::pair<juce::var, int> cases[] {
        { juce::var (7), 7 }, { juce::var ("12"), 12 }, { juce::var (" -3 "), -3 }, { juce::var ("+4"), 4 },
        { juce::var ("99999999999999999999"), -1 }, { juce::var ("1000003814"), -1 }, { juce::var ("12abc"), -1 },
        { juce::var (""), -1 }, { juce::var ("-"), -1 },
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ (XmlGuard::readInt (value, -1), expected) << value.toString();

    // A saved program number too long to be one is replaced by 0.
    WRTXProcessor p;
    auto xml = p.getParameterTree().copyState().createXml();
    // An unreadable program number gives program 0 rather than a wrapped value.
    xml->setAttribute ("program", "99999999999999999999");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (p.getCurrentProgram(), 0);
}
