// The renderer as a user runs it on one file: the real program, real files, its exit code, its
// words and what it leaves on disk.

#include "tests/tools/RenderFixture.h"

#include <cstring>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>

using namespace wrtx::testing;

namespace
{
    using RendererTest = RenderTest;

    int firstSoundAt (const juce::AudioBuffer<float>& samples, float threshold)
    {
        for (int i = 0; i < samples.getNumSamples(); ++i)
            for (int ch = 0; ch < samples.getNumChannels(); ++ch)
                if (std::abs (samples.getSample (ch, i)) >= threshold)
                    return i;
        return -1;
    }

    float decibels (float magnitude) { return juce::Decibels::gainToDecibels (magnitude, -200.0f); }
} // namespace

TEST_F (RendererTest, AtMixZeroTheOutputIsTheInputSampleForSample)
{
    struct Case { int channels; double rate; const char* block; bool live; };
    const Case cases[] {
        { 2, 48000.0, "512", false },
        { 1, 44100.0, "1000", false },
        { 1, 22050.0, "1", false },
        { 2, 96000.0, "4096", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels at " + juce::String (c.rate) + " Hz, block " + c.block
                      + (c.live ? ", live" : ""));
        const auto length = static_cast<int> (c.rate * 0.3);
        writeWav (file ("in.wav"), noise (c.channels, length, c.channels), c.rate);
        const auto signal = readWav (file ("in.wav")).samples;  // exactly what the file holds

        juce::StringArray arguments { path ("in.wav"), path ("out.wav"), "--set", "mix=0", "--block", c.block };
        if (c.live)
            arguments.add ("--live");

        const auto run = render (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.stdErr;
        // Not a terminal: one closing line for the log, nothing on stdout.
        EXPECT_TRUE (run.stdErr.startsWith ("rendered " + path ("in.wav") + " -> " + path ("out.wav") + " (0.30 s in, 0.80 s out, voice at 0.000 s, "))
            << run.stdErr;
        EXPECT_EQ (juce::StringArray::fromLines (run.stdErr.trimEnd()).size(), 1);
        EXPECT_EQ (run.stdOut, "");

        const auto out = readWav (file ("out.wav"));
        EXPECT_EQ (out.rate, c.rate);
        EXPECT_EQ (out.bits, 24u);
        EXPECT_EQ (out.voiceCue(), 0);
        ASSERT_EQ (out.samples.getNumChannels(), c.channels);

        // The input, then the tail until half a second of silence.
        ASSERT_EQ (out.length(), length + static_cast<int> (std::ceil (c.rate * 0.5)));
        for (int ch = 0; ch < c.channels; ++ch)
        {
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (out.samples.getSample (ch, i), signal.getSample (ch, i)) << "channel " << ch << " sample " << i;
            EXPECT_EQ (out.samples.getMagnitude (ch, length, out.length() - length), 0.0f);
        }

        EXPECT_EQ (filesBelow(), juce::StringArray ({ "in.wav", "out.wav" }));  // no temporary file left behind
    }
}

TEST_F (RendererTest, BadInputsAndOutputsEndWithOneSentenceAndLeaveNothing)
{
    writeWav (file ("voice.wav"), noise (1, 4800, 1), 48000.0);
    writeWav (file ("three.wav"), noise (3, 4800, 3), 48000.0);
    file ("notes.wav").replaceWithText ("these are not samples");
    ASSERT_TRUE (file ("folder").createDirectory());
    ASSERT_TRUE (file ("nothing-here.wav").createSymbolicLink (file ("gone.wav"), true));  // gone.wav -> nothing
    const auto before = filesBelow();

    const auto voice = path ("voice.wav");
    const auto out = path ("out.wav");

    struct Case { juce::StringArray arguments; int exitCode; const char* says; };
    const Case cases[] {
        // The input.
        { { path ("missing.wav"), out }, 1, "does not exist" },
        { { path ("notes.wav"), out }, 1, "is not a WAV or AIFF audio file" },
        { { path ("three.wav"), out }, 1, "has 3 channels; only mono and stereo" },
        // The settings.
        { { voice, out, "--set", "nope=1" }, 1, "Unknown parameter ID \"nope\"; the IDs are haunt, whisper," },
        { { voice, out, "--set", "haunt=1.5" }, 1, "The value 1.5 for \"haunt\" is out of range; it takes 0 to 1." },
        { { voice, out, "--set", "input=-30" }, 1, "it takes -24 to 24" },
        { { voice, out, "--set", "mix=loud" }, 1, "The value \"loud\" for \"mix\" is not a number." },
        { { voice, out, "--set", "type=1.5" }, 1, "must be a whole number from 0 to 3" },
        { { voice, out, "--set", "live=2" }, 1, "out of range" },
        { { voice, out, "--preset", "Nonesuch" }, 1, "There is no factory preset \"Nonesuch\"; give a name or a number from 0 to 13." },
        { { voice, out, "--preset", "14" }, 1, "There is no factory preset \"14\"" },
        { { voice, out, "--preset-file", path ("missing.wraithtonepreset") }, 1, "\"missing.wraithtonepreset\" could not be found." },
        { { voice, out, "--preset-file", voice }, 1, "\"voice.wav\" is not a Palewick Wraithtone Effect preset." },
        // The output: never a folder, a dangling link or a file named for another format.
        { { voice, path ("no/such/folder/out.wav") }, 1, "does not exist" },
        { { voice, path ("folder") }, 1, "is a folder; the renderer writes only to files, FIFOs and character devices such as /dev/null." },
        { { voice, path ("gone.wav") }, 1, "is a symbolic link to nothing" },
        { { voice, path ("out.mp3") }, 1, "is named .mp3, but the renderer writes WAV audio only: name it .wav or .wave." },
        { { voice, path ("out") }, 1, "is named without an extension, but the renderer writes WAV audio only" },
        // The command line.
        { { voice, out, "--block", "0" }, 2, "--block needs a whole number" },
        { { voice, out, "--block", "12a" }, 2, "--block needs a whole number" },
        { { voice, out, "--set" }, 2, "--set needs a setting in the form ID=VALUE" },
        { { voice, out, "--frobnicate" }, 2, "Unknown option --frobnicate." },
        { { voice, out, "--lead-in", "-1" }, 2, "--lead-in takes auto or a number of seconds from 0 to 60." },
        { { voice, out, "--tail", "soon" }, 2, "--tail takes auto, whole or a number of seconds from 0 to 600." },
        { { voice, out, "--report", path ("r.csv") }, 2, "--report belongs to a batch: add --batch INPUT OUT_DIR." },
        { { voice, out, "--shard", "1/2" }, 2, "--shard belongs to a batch" },
        { { "--batch", path ("folder"), path ("o"), "--report", path ("r.txt") }, 2, "--report writes CSV or JSON: name the report .csv or .json." },
        { { "--batch", path ("folder"), path ("o"), "--shard", "4/3" }, 2, "--shard takes K/N, the K-th of N shares, with K from 1 to N" },
        { { "--batch", path ("folder"), path ("o"), "-j", "0" }, 2, "-j needs a whole number of files at once from 1 to 64." },
        { { "--batch", path ("folder") }, 2, "Name the input (a folder or a list of files) and the output folder after --batch." },
        { { voice }, 2, "Name exactly one input file and one output file." },
        // A batch that cannot start.
        { { "--batch", path ("missing"), path ("o") }, 1, "does not exist." },
        { { "--batch", path ("folder"), path ("o") }, 1, "holds no WAV or AIFF files." },
        { { "--batch", path ("folder"), path ("folder") }, 1, "The output folder must not be the input folder" },
        { { "--batch", path ("folder"), voice }, 1, "is a file; name a folder for the outputs." },
        // Settings shown of a file the renderer did not make.
        { { "--show-settings", voice }, 1, "holds no settings of Palewick Wraithtone Effect: it was not rendered by it." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto run = render (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_TRUE (run.stdErr.contains (c.says)) << run.stdErr;
        EXPECT_EQ (run.stdOut, "");
        if (c.exitCode == 1)
        {
            EXPECT_EQ (juce::StringArray::fromLines (run.stdErr.trimEnd()).size(), 1) << run.stdErr;
        }
        EXPECT_EQ (filesBelow(), before);
    }
}

TEST_F (RendererTest, PresetsApplyBeforeSettingsAndTheRenderedSettingsCanBeSaved)
{
    writeWav (file ("voice.wav"), noise (1, 4800, 8), 48000.0);
    const auto saved = file ("used.wraithtonepreset");

    // A factory preset by its title, a setting that wins over it, and the settings saved.
    const auto run = render ({ path ("voice.wav"), path ("out.wav"), "--preset", "hook swell", "--set", "space=0.9", "--save-preset",
                               saved.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.stdErr;

    const auto xml = juce::parseXML (saved);
    ASSERT_NE (xml, nullptr);
    auto valueOf = [&] (const char* id) { return xml->getChildByAttribute ("id", id)->getDoubleAttribute ("value"); };
    EXPECT_DOUBLE_EQ (valueOf ("haunt"), 1.0);             // from the preset
    EXPECT_NEAR (valueOf ("output"), 1.6, 1e-5);           // from the preset
    EXPECT_NEAR (valueOf ("space"), 0.9, 1e-5);            // the setting won
    EXPECT_EQ (xml->getIntAttribute ("program"), 6);

    // The saved file renders the same settings again.
    const auto again = render ({ path ("voice.wav"), path ("again.wav"), "--preset-file", saved.getFullPathName() });
    ASSERT_EQ (again.exitCode, 0) << again.stdErr;
    EXPECT_EQ (readWav (file ("again.wav")).length(), readWav (file ("out.wav")).length());
}

TEST_F (RendererTest, NeverOverwritesItsInput)
{
    writeWav (file ("voice.wav"), noise (2, 4800, 5), 48000.0);
    const auto before = bytesOf (file ("voice.wav"));
    ASSERT_TRUE (file ("voice.wav").createSymbolicLink (file ("link.wav"), false));

    // The same file, also when named by another path.
    for (const auto& name : { path ("voice.wav"), path ("link.wav") })
    {
        const auto run = render ({ path ("voice.wav"), name });
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.stdErr.contains ("never overwrites its input")) << run.stdErr;
        EXPECT_EQ (bytesOf (file ("voice.wav")), before);
        EXPECT_EQ (filesBelow(), juce::StringArray ({ "link.wav", "voice.wav" }));
    }
}

TEST_F (RendererTest, AFileCutShortRendersWhatItHoldsWithAWarning)
{
    constexpr double rate = 48000.0;
    constexpr int promised = 24000, present = 9600, bytesPerFrame = 3;
    writeWav (file ("whole.wav"), noise (1, promised, 8), rate);
    const auto signal = readWav (file ("whole.wav")).samples;

    // The header still promises 0.5 s; 0.2 s and a stray byte of the next frame are there.
    auto bytes = bytesOf (file ("whole.wav"));
    const auto header = static_cast<int> (bytes.getSize()) - promised * bytesPerFrame;
    bytes.setSize (static_cast<size_t> (header + present * bytesPerFrame + 1));
    ASSERT_TRUE (file ("cut.wav").replaceWithData (bytes.getData(), bytes.getSize()));

    // Quiet: the warning still shows, the closing line does not.
    const auto run = render ({ path ("cut.wav"), path ("out.wav"), "--set", "mix=0", "--quiet" });
    ASSERT_EQ (run.exitCode, 0) << run.stdErr;
    EXPECT_EQ (run.stdErr, "Warning: The input file \"" + path ("cut.wav")
                               + "\" is cut short: its header promises 0.5 s of audio, 0.2 s are there; rendering those 0.2 s.\n");

    const auto out = readWav (file ("out.wav"));
    ASSERT_EQ (out.length(), present + static_cast<int> (rate * 0.5));  // what is there, then the tail
    for (int i = 0; i < present; ++i)
        ASSERT_EQ (out.samples.getSample (0, i), signal.getSample (0, i)) << i;

    // Nothing of the promised audio at all: nothing to render.
    bytes.setSize (static_cast<size_t> (header));
    ASSERT_TRUE (file ("empty.wav").replaceWithData (bytes.getData(), bytes.getSize()));
    const auto none = render ({ path ("empty.wav"), path ("none.wav") });
    EXPECT_EQ (none.exitCode, 1);
    EXPECT_EQ (none.stdErr, "The input file \"" + path ("empty.wav") + "\" is cut short: its header promises 0.5 s of audio, but none of it is there.\n");
    EXPECT_FALSE (file ("none.wav").exists());
}

namespace
{
    // The WAV with a chunk of ours put in after its format chunk, the RIFF size made whole again.
    juce::MemoryBlock withChunk (const juce::MemoryBlock& wav, const char* id, const std::string& text)
    {
        const auto* bytes = static_cast<const char*> (wav.getData());
        const auto formatSize = static_cast<size_t> (juce::ByteOrder::littleEndianInt (bytes + 16));
        const auto after = 12 + 8 + formatSize + (formatSize & 1);

        juce::MemoryOutputStream out;
        out.write (bytes, after);
        out.write (id, 4);
        out.writeInt (static_cast<int> (text.size()));
        out.write (text.data(), text.size());
        if (text.size() % 2 != 0)
            out.writeByte (0);
        out.write (bytes + after, wav.getSize() - after);

        auto block = out.getMemoryBlock();
        const auto riffSize = static_cast<juce::uint32> (block.getSize() - 8);
        std::memcpy (static_cast<char*> (block.getData()) + 4, &riffSize, 4);
        return block;
    }
} // namespace

TEST_F (RendererTest, AnXmlChunkTheFrameworkCannotParseSafelyIsLeftUnreadAndTheLineStillRenders)
{
    writeWav (file ("line.wav"), spokenLine (1, 48000.0, 0.3, 9), 48000.0);
    ASSERT_TRUE (succeeded (render ({ path ("line.wav"), path ("plain.wav"), "--tail", "0.1" })));
    const auto plain = readWav (file ("plain.wav"));

    // The framework's XML parser never returns from an instruction inside an element, and its WAV
    // reader parses iXML and axml: before, this file hung the renderer (and a batch) for good. Run
    // under a time limit, so that such a hang fails here instead of stalling the suite.
    struct Case
    {
        const char* id;
        std::string text;
        bool warns;
    };
    const Case cases[] {
        { "iXML", "<?xml version=\"1.0\"?><BWFXML><?x?>b</BWFXML>", true },
        { "axml", "<ebuCore><?pi?></ebuCore>", true },
        { "iXML", "<BWFXML><NOTE>\xff\xfe</NOTE></BWFXML>", true },  // not UTF-8
        { "iXML", "<?xml version=\"1.0\"?><BWFXML><PROJECT>ghosts</PROJECT></BWFXML>", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " chunk of " + juce::String (c.text.size()) + " bytes");
        const auto bytes = withChunk (bytesOf (file ("line.wav")), c.id, c.text);
        ASSERT_TRUE (file ("chunk.wav").replaceWithData (bytes.getData(), bytes.getSize()));

        ProgramRun run ({ "/usr/bin/timeout", "60", WRTX_RENDER_BINARY, path ("chunk.wav"), path ("out.wav"), "--tail", "0.1", "-q" });
        run.finish();
        ASSERT_TRUE (succeeded (run));
        EXPECT_EQ (run.stdErr.contains ("has an " + juce::String (c.id) + " chunk whose text cannot be read safely; rendering without reading it."),
                   c.warns) << run.stdErr;

        const auto out = readWav (file ("out.wav"));
        ASSERT_EQ (out.length(), plain.length());
        for (int i = 0; i < out.length(); ++i)
            ASSERT_EQ (out.samples.getSample (0, i), plain.samples.getSample (0, i)) << i;

        // Nor does asking what made a file hang on it.
        ProgramRun shown ({ "/usr/bin/timeout", "60", WRTX_RENDER_BINARY, "--show-settings", path ("chunk.wav") });
        shown.finish();
        EXPECT_EQ (shown.exitCode, 1) << shown.stdErr;
    }
}

TEST_F (RendererTest, AFloatInputKeepsItsPeaksAboveFullScaleAndOtherFormatsCanBeAskedFor)
{
    constexpr double rate = 44100.0;
    auto loud = noise (2, 4410, 9);
    loud.applyGain (3.6f);  // peaks near +/-1.8, 5 dB over full scale
    writeWav (file ("float.wav"), loud, rate, 32);
    const auto signal = readWav (file ("float.wav")).samples;
    ASSERT_GT (signal.getMagnitude (0, signal.getNumSamples()), 1.5f);

    struct Case { const char* bits; unsigned int written; float tolerance; };
    const Case cases[] { { nullptr, 32u, 0.0f }, { "32f", 32u, 0.0f }, { "16", 16u, 1.0f / 32768.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bits == nullptr ? "as the input" : c.bits);
        juce::StringArray arguments { path ("float.wav"), path ("out.wav"), "--set", "mix=0" };
        if (c.bits != nullptr)
            arguments.addArray ({ "--bits", c.bits });
        const auto run = render (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.stdErr;

        const auto out = readWav (file ("out.wav"));
        EXPECT_EQ (out.bits, c.written);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < signal.getNumSamples(); ++i)
            {
                const auto expected = c.written == 32u ? signal.getSample (ch, i) : std::clamp (signal.getSample (ch, i), -1.0f, 32767.0f / 32768.0f);
                ASSERT_NEAR (out.samples.getSample (ch, i), expected, c.tolerance) << ch << ", " << i;
            }
    }

    const auto wrong = render ({ path ("float.wav"), path ("x.wav"), "--bits", "32" });
    EXPECT_EQ (wrong.exitCode, 2);
    EXPECT_TRUE (wrong.stdErr.startsWith ("--bits takes 16, 24 or 32f (32-bit float).\n")) << wrong.stdErr;
}

TEST_F (RendererTest, ADeviceOrAFifoIsWrittenIntoAndNeverReplaced)
{
    // A null device made here (never the machine's own /dev/null, which a fault would replace for
    // everyone), a FIFO with a reader, and a regular file for comparison.
    writeWav (file ("voice.wav"), spokenLine (1, 48000.0, 0.3, 2), 48000.0);
    if (::mknod (path ("null").toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) != 0)
        GTEST_SKIP() << "making a device needs root";
    ASSERT_EQ (::mkfifo (path ("fifo").toRawUTF8(), 0666), 0);
    ASSERT_TRUE (file ("scratch").createDirectory());
    const juce::StringArray settings { "--tail", "0.2", "--lead-in", "0.1" };
    const juce::StringArray temporaryHere { "TMPDIR=" + path ("scratch") };

    auto regular = settings;
    regular.insert (0, path ("voice.wav"));
    regular.insert (1, path ("regular.wav"));
    ASSERT_TRUE (succeeded (render (regular)));
    const auto expected = bytesOf (file ("regular.wav"));

    // The FIFO's reader takes everything the renderer puts in.
    juce::MemoryBlock received;
    std::thread reader ([&] {
        const auto fd = ::open (path ("fifo").toRawUTF8(), O_RDONLY);
        char buffer[4096];
        for (ssize_t got; fd >= 0 && (got = ::read (fd, buffer, sizeof (buffer))) > 0;)
            received.append (buffer, static_cast<size_t> (got));
        if (fd >= 0)
            ::close (fd);
    });
    for (const auto& sink : { "null", "fifo" })
    {
        SCOPED_TRACE (sink);
        auto arguments = settings;
        arguments.insert (0, path ("voice.wav"));
        arguments.insert (1, path (sink));
        const auto run = render (arguments, temporaryHere);
        EXPECT_EQ (run.exitCode, 0) << run.stdErr;
    }
    // Should the renderer never have opened it, a writer of ours lets the reader go.
    if (const auto fd = ::open (path ("fifo").toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
        ::close (fd);
    reader.join();
    EXPECT_EQ (received, expected);  // the very file a regular output gets

    struct stat status {};
    ASSERT_EQ (::stat (path ("null").toRawUTF8(), &status), 0);
    EXPECT_TRUE (S_ISCHR (status.st_mode));
    EXPECT_EQ (status.st_rdev, makedev (1, 3));
    ASSERT_EQ (::stat (path ("fifo").toRawUTF8(), &status), 0);
    EXPECT_TRUE (S_ISFIFO (status.st_mode));
    EXPECT_EQ (filesBelow ("scratch"), juce::StringArray());  // its temporary files are gone

    // A regular file keeps its permissions, and a link its place.
    ASSERT_TRUE (file ("kept.wav").replaceWithText ("old"));
    ASSERT_EQ (::chmod (path ("kept.wav").toRawUTF8(), 0640), 0);
    ASSERT_TRUE (file ("kept.wav").createSymbolicLink (file ("link.wav"), false));
    auto throughLink = settings;
    throughLink.insert (0, path ("voice.wav"));
    throughLink.insert (1, path ("link.wav"));
    ASSERT_TRUE (succeeded (render (throughLink)));
    EXPECT_TRUE (file ("link.wav").isSymbolicLink());
    EXPECT_EQ (bytesOf (file ("kept.wav")), expected);
    ASSERT_EQ (::stat (path ("kept.wav").toRawUTF8(), &status), 0);
    EXPECT_EQ (status.st_mode & 0777, 0640u);
}

TEST_F (RendererTest, TheLeadInMakesRoomForTheSwellAndTheCuePointMarksTheVoice)
{
    // A line trimmed tightly: sound from its first sample.
    constexpr double rate = 48000.0;
    writeWav (file ("line.wav"), spokenLine (1, rate, 0.6, 3), rate);
    const auto silent = juce::Decibels::decibelsToGain (-90.0f);

    // Without a lead-in the swell's rise is cut away: the file starts loud.
    ASSERT_TRUE (succeeded (render ({ path ("line.wav"), path ("cut.wav"), "--tail", "0.3" })));
    const auto cut = readWav (file ("cut.wav"));
    EXPECT_GT (decibels (cut.samples.getMagnitude (0, 480)), -60.0f);

    // auto: the swell's length at these settings, HAUNT 50 % rising for 1 s.
    const auto run = render ({ path ("line.wav"), path ("room.wav"), "--lead-in", "auto", "--tail", "0.3" });
    ASSERT_EQ (run.exitCode, 0) << run.stdErr;
    const auto room = readWav (file ("room.wav"));
    EXPECT_EQ (room.voiceCue(), 48000);
    EXPECT_EQ (room.length(), 48000 + static_cast<int> (0.9 * rate));
    const auto swellStarts = firstSoundAt (room.samples, silent);
    EXPECT_GT (swellStarts, 0);                                                 // after the file's start
    EXPECT_LT (swellStarts, room.voiceCue());                                   // and before the voice
    EXPECT_GT (decibels (room.samples.getMagnitude (0, 24000, 24000)), -50.0f);  // rising into it

    // The cue sits on the voice's first sample: dry, the input starts exactly there.
    ASSERT_TRUE (succeeded (render ({ path ("line.wav"), path ("dry.wav"), "--lead-in", "auto", "--tail", "0.3", "--set", "mix=0" })));
    const auto dry = readWav (file ("dry.wav"));
    EXPECT_NEAR (firstSoundAt (dry.samples, 1e-6f), dry.voiceCue(), rate / 1000.0);

    // A fixed lead-in, and none where no swell is heard.
    struct Case { juce::StringArray extra; int cue; };
    const Case cases[] { { { "--lead-in", "0.25" }, 12000 }, { { "--lead-in", "auto", "--set", "haunt=1" }, 96000 },
                         { { "--lead-in", "auto", "--live" }, 0 }, { { "--lead-in", "auto", "--set", "haunt=0" }, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.extra.joinIntoString (" "));
        juce::StringArray arguments { path ("line.wav"), path ("other.wav"), "--tail", "0.1" };
        arguments.addArray (c.extra);
        ASSERT_TRUE (succeeded (render (arguments)));
        EXPECT_EQ (readWav (file ("other.wav")).voiceCue(), c.cue);
    }
}

TEST_F (RendererTest, TheTailEndsByItsRuleWithoutAClick)
{
    constexpr double rate = 48000.0;
    writeWav (file ("line.wav"), spokenLine (2, rate, 0.4, 4), rate);
    const auto line = static_cast<int> (0.4 * rate);

    ASSERT_TRUE (succeeded (render ({ path ("line.wav"), path ("whole.wav") })));
    ASSERT_TRUE (succeeded (render ({ path ("line.wav"), path ("auto.wav"), "--tail", "auto" })));
    ASSERT_TRUE (succeeded (render ({ path ("line.wav"), path ("fixed.wav"), "--tail", "1.5" })));
    const auto whole = readWav (file ("whole.wav")), automatic = readWav (file ("auto.wav")), fixed = readWav (file ("fixed.wav"));

    // whole: until it stays under -90 dBFS for 0.5 s, that half second kept.
    const auto wholeEnd = whole.length();
    EXPECT_LT (decibels (whole.samples.getMagnitude (wholeEnd - 24000, 24000)), -90.0f);
    EXPECT_GT (decibels (whole.samples.getMagnitude (wholeEnd - 24001, 1)), -90.0f);

    // auto: 10 ms into the stretch that stays under -70 dBFS, faded to nothing.
    const auto autoEnd = automatic.length();
    EXPECT_LT (autoEnd, wholeEnd - 24000);
    EXPECT_GT (autoEnd, line + static_cast<int> (rate));
    EXPECT_GT (decibels (automatic.samples.getMagnitude (autoEnd - 481, 1)), -70.0f);
    EXPECT_LT (decibels (automatic.samples.getMagnitude (autoEnd - 480, 480)), -70.0f);
    EXPECT_EQ (automatic.samples.getMagnitude (autoEnd - 1, 1), 0.0f);
    // Up to its fade it is the whole tail, sample for sample.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < autoEnd - 480; ++i)
            ASSERT_EQ (automatic.samples.getSample (ch, i), whole.samples.getSample (ch, i)) << i;

    // A fixed time: exactly that long, its last 10 ms faded where the hall still sounds.
    ASSERT_EQ (fixed.length(), line + static_cast<int> (1.5 * rate));
    EXPECT_GT (decibels (fixed.samples.getMagnitude (fixed.length() - 960, 480)), -60.0f);
    EXPECT_EQ (fixed.samples.getMagnitude (fixed.length() - 1, 1), 0.0f);
    float largestStep = 0.0f;
    for (int i = fixed.length() - 480; i < fixed.length(); ++i)
        largestStep = std::max (largestStep, std::abs (fixed.samples.getSample (0, i) - fixed.samples.getSample (0, i - 1)));
    EXPECT_LT (largestStep, 0.01f);
}

TEST_F (RendererTest, TheBlockSizeLeavesTheRenderAlone)
{
    // DRIFT's wobble, and the whole tail, which ends wherever the output first stays quiet: a
    // sound that changed with the host's block size made the file longer or shorter (by 0.44 s
    // at blocks of 441 against 512). The engine's tests try more block sizes.
    writeWav (file ("line.wav"), spokenLine (1, 48000.0, 0.4, 5), 48000.0);
    const juce::StringArray settings { "--set", "drift=0.7", "--set", "space=0.2", "--bits", "32f" };
    auto arguments = settings;
    arguments.insert (0, path ("line.wav"));
    arguments.insert (1, path ("512.wav"));
    ASSERT_TRUE (succeeded (render (arguments)));
    arguments.set (1, path ("441.wav"));
    arguments.addArray ({ "--block", "441" });
    ASSERT_TRUE (succeeded (render (arguments)));

    const auto reference = readWav (file ("512.wav")), other = readWav (file ("441.wav"));
    ASSERT_EQ (other.length(), reference.length());
    for (int i = 0; i < other.length(); ++i)
        ASSERT_NEAR (other.samples.getSample (0, i), reference.samples.getSample (0, i), 1e-5f) << i;
}

TEST_F (RendererTest, TheFileRecordsWhatMadeItAndShowsItBack)
{
    writeWav (file ("line.wav"), spokenLine (1, 44100.0, 0.3, 6), 44100.0);
    const auto run = render ({ path ("line.wav"), path ("out.wav"), "--preset", "Hook Swell", "--set", "space=0.9", "--lead-in", "auto",
                               "--tail", "0.5", "--bits", "16" });
    ASSERT_EQ (run.exitCode, 0) << run.stdErr;

    const auto shown = render ({ "--show-settings", path ("out.wav") });
    ASSERT_EQ (shown.exitCode, 0) << shown.stdErr;

    const auto input = bytesOf (file ("line.wav"));
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256 (digest, static_cast<const unsigned char*> (input.getData()), input.getSize());
    const auto hex = juce::String::toHexString (digest, static_cast<int> (sizeof (digest)), 0);
    EXPECT_EQ (shown.stdOut, "Palewick Wraithtone Effect 1.0.0\n"
                             "preset: Swell / Hook Swell\n"
                             "haunt: 1\nwhisper: 0.5\ndrift: 0.5\nspace: 0.9\ntype: 0 (Ghost)\nlive: 0\nmix: 1\ninput: 0\noutput: 1.6\nbypass: 0\n"
                             "lead-in: auto (2 s)\n"
                             "tail: 0.5 s\n"
                             "format: 16-bit\n"
                             "block: 512\n"
                             "input file: line.wav\n"
                             "input SHA-256: " + hex + "\n");

    // It is the file's INFO comment, which audio editors show, beside the software's name.
    const auto out = readWav (file ("out.wav"));
    EXPECT_EQ (out.metadata.getValue ("ICMT", {}) + "\n", shown.stdOut);
    EXPECT_EQ (out.metadata.getValue ("ISFT", {}), "Palewick Wraithtone Effect 1.0.0");

    // The name, never its folder, and on one line whatever it holds.
    ASSERT_TRUE (file ("sub").createDirectory());
    ASSERT_TRUE (file ("line.wav").copyFileTo (file ("sub/odd\nname.wav")));
    ASSERT_TRUE (succeeded (render ({ path ("sub/odd\nname.wav"), path ("odd.wav"), "--tail", "0.1" })));
    const auto odd = render ({ "--show-settings", path ("odd.wav") });
    EXPECT_TRUE (odd.stdOut.contains ("\ninput file: odd?name.wav\ninput SHA-256: " + hex + "\n")) << odd.stdOut;
}
