// The renderer's batches as a studio runs them: a tree of dialogue lines, a list of files, a run
// stopped half-way and run again, shares of one batch rendered apart.

#include "tests/tools/RenderFixture.h"

#include <chrono>
#include <thread>

using namespace wrtx::testing;

namespace
{
    // Extends RenderTest with helpers that write input files under the test folder and look up
    // rows of a report.
    class BatchTest : public RenderTest
    {
    protected:
        // Makes the folders, then writes a 24-bit AIFF file.
        void writeAiff (const juce::String& name, const juce::AudioBuffer<float>& signal, double rate)
        {
            file (name).getParentDirectory().createDirectory();
            auto stream = std::make_unique<juce::FileOutputStream> (file (name));
            std::unique_ptr<juce::AudioFormatWriter> writer (
                juce::AiffAudioFormat().createWriterFor (stream.get(), rate, static_cast<unsigned int> (signal.getNumChannels()), 24, {}, 0));
            ASSERT_NE (writer, nullptr);
            stream.release();
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples()));
        }

        // Makes the parent folders first, so that nested names such as "lines/a/one.wav" can be
        // written.
        void writeLine (const juce::String& name, int channels, double rate, double seconds, int seed)
        {
            file (name).getParentDirectory().createDirectory();
            writeWav (file (name), spokenLine (channels, rate, seconds, seed), rate);
        }

        // A tree of lines, a damaged file among them, and what a batch must leave alone.
        void writeTree()
        {
            // The tree holds five files the batch counts: two mono 48 kHz lines, a damaged WAV, a
            // stereo 44.1 kHz AIFF one folder deeper, and a text file. The hidden ".hidden.wav" is
            // not counted, as the "of 5 files" summary shows.
            writeLine ("lines/a/one.wav", 1, 48000.0, 0.5, 1);
            writeLine ("lines/a/two.wav", 1, 48000.0, 0.4, 2);
            file ("lines/b/broken.wav").getParentDirectory().createDirectory();
            file ("lines/b/broken.wav").replaceWithText ("RIFF, but no more");
            writeAiff ("lines/b/c/three.aiff", spokenLine (2, 44100.0, 0.6, 3), 44100.0);
            file ("lines/notes.txt").replaceWithText ("not audio");
            file ("lines/.hidden.wav").replaceWithText ("an editor's, not a line");
        }

        // Searches the rows one by one and returns the first whose input matches. It returns a
        // void var when none matches or the report is not an array.
        static juce::var rowFor (const juce::var& report, const juce::String& input)
        {
            if (auto* rows = report.getArray())
                for (const auto& row : *rows)
                    if (row["input"].toString() == input)
                        return row;
            return {};
        }
    };
} // namespace

TEST_F (BatchTest, ATreeIsMirroredADamagedFileDoesNotStopItAndEveryInputIsReported)
{
    writeTree();
    // With the lead-in on auto, a 0.5 s input renders to 1.8 s: 1.0 s of lead-in, 0.5 s of line
    // and 0.3 s of tail.
    const juce::StringArray shape { "--tail", "0.3" };  // the lead-in stays auto

    // One worker, so the per-file lines on stderr come out in input order.
    auto arguments = juce::StringArray { "--batch", path ("lines"), path ("out"), "--report", path ("report.csv"), "-j", "1" };
    arguments.addArray (shape);
    const auto run = render (arguments);
    // A run in which any file failed exits with 1.
    EXPECT_EQ (run.exitCode, 1);  // a file failed

    // One line per finished file for the log, then the summary with the failures' reasons. The
    // text file is not left out: it is named for what it is.
    const auto broken = "The input file \"" + path ("lines/b/broken.wav") + "\" is not a WAV or AIFF audio file.";
    const auto notAudio = "The input file \"" + path ("lines/notes.txt") + "\" is not an audio file the renderer reads (WAV, BWF or AIFF).";
    const auto lines = juce::StringArray::fromLines (run.stdErr.trimEnd());
    // Nine lines: five per-file lines, the summary, the "Failed:" heading and the two reasons.
    ASSERT_EQ (lines.size(), 9) << run.stdErr;
    EXPECT_TRUE (lines[0].startsWith ("rendered a/one.wav -> a/one.wav (0.50 s in, 1.80 s out, voice at 1.000 s, ")) << lines[0];
    EXPECT_TRUE (lines[1].startsWith ("rendered a/two.wav -> a/two.wav (0.40 s in, 1.70 s out, voice at 1.000 s, ")) << lines[1];
    EXPECT_EQ (lines[2], "failed b/broken.wav: " + broken);
    // The AIFF input gets a .wav output; 0.6 s + 1.0 s + 0.3 s = 1.9 s.
    EXPECT_TRUE (lines[3].startsWith ("rendered b/c/three.aiff -> b/c/three.wav (0.60 s in, 1.90 s out, ")) << lines[3];
    EXPECT_EQ (lines[4], "failed notes.txt: " + notAudio);
    EXPECT_TRUE (lines[5].startsWith ("Rendered 3, skipped 0, failed 2 of 5 files in ")) << lines[5];
    EXPECT_EQ (lines[6], "Failed:");
    EXPECT_EQ (lines[7], "  b/broken.wav: " + broken);
    EXPECT_EQ (lines[8], "  notes.txt: " + notAudio);

    EXPECT_EQ (filesBelow ("out"), juce::StringArray ({ "a/one.wav", "a/two.wav", "b/c/three.wav" }));
    const auto three = readWav (file ("out/b/c/three.wav"));
    EXPECT_EQ (three.rate, 44100.0);
    EXPECT_EQ (three.samples.getNumChannels(), 2);
    // At 44.1 kHz, the 1.0 s voice offset is cue sample 44100.
    EXPECT_EQ (three.voiceCue(), 44100);

    const auto csv = juce::StringArray::fromLines (file ("report.csv").loadFileAsString().trimEnd());
    // One header row and one row for each of the five inputs.
    ASSERT_EQ (csv.size(), 6);
    EXPECT_EQ (csv[0], "input,output,status,reason,input_seconds,output_seconds,voice_offset_seconds,cpu_seconds");
    EXPECT_TRUE (csv[1].startsWith ("a/one.wav,a/one.wav,rendered,,0.500000,1.800000,1.000000,")) << csv[1];
    // A reason that contains quotes is wrapped in quotes with its inner quotes doubled. A failed
    // row leaves its four numeric columns empty.
    EXPECT_TRUE (csv[3].startsWith ("b/broken.wav,b/broken.wav,failed,\"" + broken.replace ("\"", "\"\"") + "\",,,,")) << csv[3];
    EXPECT_TRUE (csv[4].startsWith ("b/c/three.aiff,b/c/three.wav,rendered,,0.600000,1.900000,1.000000,")) << csv[4];
    // The text file was never read, so its output column is empty.
    EXPECT_TRUE (csv[5].startsWith ("notes.txt,,failed,\"" + notAudio.replace ("\"", "\"\"") + "\",,,,")) << csv[5];

    // Each output is what a render of its file alone gives, to the byte: the second line was
    // rendered by a processor kept prepared from the first.
    for (const auto* name : { "a/one", "a/two" })
    {
        SCOPED_TRACE (name);
        auto alone = juce::StringArray { path ("lines/" + juce::String (name) + ".wav"), path ("alone.wav"), "--lead-in", "auto" };
        alone.addArray (shape);
        ASSERT_TRUE (succeeded (render (alone)));
        EXPECT_EQ (bytesOf (file ("alone.wav")), bytesOf (file ("out/" + juce::String (name) + ".wav")));
    }

    // Run again: what is done is skipped, the damaged file fails again; the report says so.
    arguments.set (4, path ("report.json"));
    const auto again = render (arguments);
    EXPECT_EQ (again.exitCode, 1);
    EXPECT_TRUE (again.stdErr.contains ("Rendered 0, skipped 3, failed 2 of 5 files in ")) << again.stdErr;
    const auto report = juce::JSON::parse (file ("report.json"));
    // Five rows again, one for each input, skipped and failed alike.
    ASSERT_EQ (report.size(), 5);
    const auto one = rowFor (report, "a/one.wav");
    EXPECT_EQ (one["status"].toString(), "skipped");
    EXPECT_EQ (one["reason"].toString(), "already rendered from this input with these settings");
    // A skipped row still carries the length and voice offset of the output that is already there.
    EXPECT_DOUBLE_EQ (static_cast<double> (one["output_seconds"]), 1.8);
    EXPECT_DOUBLE_EQ (static_cast<double> (one["voice_offset_seconds"]), 1.0);
    EXPECT_EQ (rowFor (report, "b/broken.wav")["status"].toString(), "failed");
    // A failed row has no output length at all.
    EXPECT_TRUE (rowFor (report, "b/broken.wav")["output_seconds"].isVoid());

    // Other settings, another input or --force render again.
    auto changed = arguments;
    // A changed setting makes all three rendered files render again.
    changed.addArray ({ "--set", "space=0.3" });
    EXPECT_TRUE (render (changed).stdErr.contains ("Rendered 3, skipped 0, failed 2")) << "a setting changed";
    // Seed 22 gives two.wav new contents. Since the run before already used `space=0.3`, only this
    // file differs from what was rendered.
    writeLine ("lines/a/two.wav", 1, 48000.0, 0.4, 22);
    EXPECT_TRUE (render (changed).stdErr.contains ("Rendered 1, skipped 2, failed 2")) << "an input changed";
    // --force renders every file, even those that match.
    changed.add ("--force");
    EXPECT_TRUE (render (changed).stdErr.contains ("Rendered 3, skipped 0, failed 2")) << "forced";
    EXPECT_EQ (filesBelow ("out"), juce::StringArray ({ "a/one.wav", "a/two.wav", "b/c/three.wav" }));
}

TEST_F (BatchTest, AListOfFilesIsABatchMirroredFromTheirCommonFolder)
{
    writeTree();
    writeLine ("extra/four.wav", 2, 48000.0, 0.2, 4);
    file ("lists/todo.txt").getParentDirectory().createDirectory();
    // The list holds a comment line, a blank line, paths relative to the list's folder, an
    // absolute path, a second spelling of one.wav, a missing file, and an entry padded with
    // spaces.
    file ("lists/todo.txt").replaceWithText ("# today's lines, from the list's folder or whole\n"
                                             "../lines/a/one.wav\n"
                                             "\n"
                                             + path ("lines/b/c/three.aiff") + "\n"
                                             "../lines/a/../a/one.wav\n"
                                             "../lines/missing.wav\n"
                                             "  ../extra/four.wav  \n");

    const auto run = render ({ "--batch", path ("lists/todo.txt"), path ("out"), "--tail", "0.1", "--lead-in", "0", "--quiet" });
    EXPECT_EQ (run.exitCode, 1);
    // Quiet: the failure shows as it happens, and nothing else; the exit status says the rest.
    EXPECT_EQ (run.stdErr, "failed lines/missing.wav: The input file \"" + path ("lines/missing.wav") + "\" does not exist.\n");
    // The duplicate is rendered once. The files' common folder is the test folder, so the outputs
    // keep their "lines/" and "extra/" prefixes.
    EXPECT_EQ (filesBelow ("out"), juce::StringArray ({ "extra/four.wav", "lines/a/one.wav", "lines/b/c/three.wav" }));
}

TEST_F (BatchTest, AnOutputFolderInsideTheInputIsNeverTakenForInput)
{
    writeLine ("lines/one.wav", 1, 48000.0, 0.2, 1);
    writeLine ("lines/a/two.wav", 1, 48000.0, 0.2, 2);
    // The output folder lies inside the input folder.
    const juce::StringArray arguments { "--batch", path ("lines"), path ("lines/rendered"), "--tail", "0.1", "--quiet" };

    ASSERT_TRUE (succeeded (render (arguments)));
    const auto second = render ({ "--batch", path ("lines"), path ("lines/rendered"), "--tail", "0.1" });
    EXPECT_EQ (second.exitCode, 0);
    // The second run finds two inputs, not four, so the earlier outputs in "rendered" were not
    // taken for input.
    EXPECT_TRUE (second.stdErr.contains ("Rendered 0, skipped 2, failed 0 of 2 files")) << second.stdErr;
    EXPECT_EQ (filesBelow ("lines"), juce::StringArray ({ "a/two.wav", "one.wav", "rendered/a/two.wav", "rendered/one.wav" }));
}

TEST_F (BatchTest, AnInterruptedBatchLeavesNoPartialFileAndTheNextRunRendersOnlyTheRest)
{
    for (int i = 0; i < 6; ++i)
        writeLine ("lines/line" + juce::String (i) + ".wav", 1, 48000.0, 0.4, i);
    // The program path comes first because ProgramRun starts the program itself. It is removed
    // again before this list is given to `render`.
    const juce::StringArray arguments { WRTX_RENDER_BINARY, "--batch", path ("lines"), path ("out"), "-j", "1", "--tail", "0.2" };

    // Stopped while a line is being written, with one finished before it.
    ProgramRun run (arguments);
    ASSERT_TRUE (run.started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (120);
    auto caught = false;
    while (! caught && std::chrono::steady_clock::now() < deadline)
    {
        const auto present = filesBelow ("out");
        // A ".part" name is the file being written, so it is not counted as finished.
        const auto finished = present.size() - (present.joinIntoString ("|").contains (".part") ? 1 : 0);
        // Caught when at least one file is finished and one is half-written.
        caught = finished >= 1 && present.size() > finished;
        if (! caught)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    ASSERT_TRUE (caught) << "the batch was never seen writing a line after finishing one";
    run.interrupt (SIGINT);
    run.finish();
    EXPECT_EQ (run.signalled, SIGINT);
    EXPECT_TRUE (run.stdErr.endsWith ("wraithtone-render: interrupted; no partial file is left behind.\n")) << run.stdErr;

    const auto left = filesBelow ("out");
    ASSERT_GE (left.size(), 1);
    ASSERT_LT (left.size(), 6);
    for (const auto& name : left)
    {
        EXPECT_TRUE (name.endsWith (".wav") && ! name.startsWith (".")) << name;
        // Every file left is whole: 1.6 s at 48 kHz is 76800 samples.
        EXPECT_EQ (readWav (file ("out/" + name)).length(), static_cast<int> (1.6 * 48000.0)) << name;  // 1 s lead-in, 0.4 s, 0.2 s
    }

    juce::StringArray again (arguments);
    again.remove (0);
    again.addArray ({ "--report", path ("report.json") });
    const auto second = render (again);
    EXPECT_EQ (second.exitCode, 0) << second.stdErr;
    const auto report = juce::JSON::parse (file ("report.json"));
    ASSERT_EQ (report.size(), 6);
    for (const auto& row : *report.getArray())
        EXPECT_EQ (row["status"].toString(), left.contains (row["output"].toString()) ? "skipped" : "rendered") << row["input"].toString();
    EXPECT_EQ (filesBelow ("out").size(), 6);
}

TEST_F (BatchTest, ThreeShardsTogetherAreOneBatchByteForByteWithNoFileTwice)
{
    const char* names[] { "act1/hello.wav", "act1/goodbye.wav", "act1/scream.wav", "act2/whisper.wav",
                          "act2/sigh.wav", "act2/deep/laugh.wav", "act3/name.wav" };
    int seed = 0;
    for (const auto* name : names)
    {
        ++seed;
        // The seeds run from 1 to 7. The channel count alternates, 2, 1, 2 and so on, and seeds 3
        // and 6 make 44.1 kHz files.
        writeLine (juce::String ("lines/") + name, 1 + seed % 2, seed % 3 == 0 ? 44100.0 : 48000.0, 0.3, seed);
    }
    const juce::StringArray shape { "--tail", "0.2", "--lead-in", "0.1" };

    auto whole = juce::StringArray { "--batch", path ("lines"), path ("whole"), "--report", path ("whole.csv") };
    whole.addArray (shape);
    ASSERT_TRUE (succeeded (render (whole)));

    juce::StringArray rendered;
    for (int k = 1; k <= 3; ++k)
    {
        SCOPED_TRACE ("shard " + juce::String (k));
        // Each shard writes into the same folder and overwrites the same report, which is read
        // before the next shard runs.
        auto shard = juce::StringArray { "--batch", path ("lines"), path ("shards"), "--shard", juce::String (k) + "/3", "-j", "1",
                                         "--report", path ("shard.csv") };
        shard.addArray (shape);
        const auto run = render (shard);
        ASSERT_EQ (run.exitCode, 0) << run.stdErr;
        // The message names the shard and the batch's total of 7 files.
        EXPECT_TRUE (run.stdErr.contains ("(shard " + juce::String (k) + " of 3 of 7 files)")) << run.stdErr;

        const auto rows = juce::StringArray::fromLines (file ("shard.csv").loadFileAsString().trimEnd());
        // More than the header row, so every shard rendered at least one file.
        EXPECT_GT (rows.size(), 1);  // each machine gets a share
        for (int r = 1; r < rows.size(); ++r)
        {
            const auto input = rows[r].upToFirstOccurrenceOf (",", false, false);
            // An input found in an earlier shard's report would be a file rendered twice.
            EXPECT_FALSE (rendered.contains (input)) << input << " rendered twice";
            EXPECT_TRUE (rows[r].contains (",rendered,")) << rows[r];
            rendered.add (input);
        }
    }

    // Together the three shards rendered all 7 inputs.
    EXPECT_EQ (rendered.size(), 7);
    const auto outputs = filesBelow ("whole");
    ASSERT_EQ (outputs.size(), 7);
    // Same names as the single batch, and below, the same bytes.
    EXPECT_EQ (filesBelow ("shards"), outputs);
    for (const auto& name : outputs)
        EXPECT_EQ (bytesOf (file ("shards/" + name)), bytesOf (file ("whole/" + name))) << name;
}

TEST_F (BatchTest, WorkersMakingTheSameNewFoldersAtOnceLoseNoLine)
{
    // Every worker's first line goes into the same folders, which none of them finds made: the
    // ones that lose the race to make them must find them made, not fail the line.
    constexpr int lines = 8;
    for (int k = 0; k < lines; ++k)
        writeLine ("lines/chapter/scene/take/line_" + juce::String (k) + ".wav", 1, 48000.0, 0.1, k + 1);

    // Eight workers for eight lines, all of them in the same folders that do not exist yet.
    const auto run = render ({ "--batch", path ("lines"), path ("out"), "-j", juce::String (lines), "--tail", "0.1", "--lead-in", "0.1" });
    ASSERT_TRUE (succeeded (run));
    EXPECT_EQ (filesBelow ("out").size(), lines);
}

TEST_F (BatchTest, EveryFileOfTheFolderGetsARowAndAWavIsReadUnderEachOfItsNames)
{
    writeLine ("in/x.wave", 1, 48000.0, 0.3, 4);
    writeLine ("in/Y.BWF", 2, 44100.0, 0.3, 5);
    writeLine ("in/z.Wav", 1, 48000.0, 0.3, 6);
    writeLine ("in/quad.wav", 4, 48000.0, 0.3, 7);
    // Content that the renderer identifies as FLAC, under a FLAC name.
    file ("in/take.flac").replaceWithData ("fLaC\0\0\0\x22", 8);
    file ("in/notes.txt").replaceWithText ("not audio");

    const auto run = render ({ "--batch", path ("in"), path ("out"), "--report", path ("report.json"), "--tail", "0.1", "--lead-in", "0", "-j", "2" });
    EXPECT_EQ (run.exitCode, 1);
    // Six files in all: the three WAV spellings render; the four-channel file, the FLAC file and
    // the text file fail.
    EXPECT_TRUE (run.stdErr.contains ("Rendered 3, skipped 0, failed 3 of 6 files in ")) << run.stdErr;

    struct Case
    {
        const char* input;
        const char* status;
        const char* output;  // empty: none, the file is not read
        juce::String reason;
    };
    const Case cases[] {
        { "x.wave", "rendered", "x.wav", {} },
        { "Y.BWF", "rendered", "Y.wav", {} },
        { "z.Wav", "rendered", "z.wav", {} },
        { "quad.wav", "failed", "quad.wav", "The input file has 4 channels; only mono and stereo files can be rendered." },
        { "take.flac", "failed", "", "The input file \"" + path ("in/take.flac") + "\" is FLAC audio, which the renderer does not read." },
        { "notes.txt", "failed", "", "The input file \"" + path ("in/notes.txt") + "\" is not an audio file the renderer reads (WAV, BWF or AIFF)." },
    };
    const auto report = juce::JSON::parse (file ("report.json"));
    ASSERT_EQ (report.size(), 6);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        const auto row = rowFor (report, c.input);
        EXPECT_EQ (row["status"].toString(), c.status);
        EXPECT_EQ (row["output"].toString(), c.output);
        EXPECT_EQ (row["reason"].toString(), c.reason);
    }
    // The .wave, .BWF and .Wav inputs all become .wav outputs, and the base name keeps its case.
    EXPECT_EQ (filesBelow ("out"), juce::StringArray ({ "Y.wav", "x.wav", "z.wav" }));

    // A single render reads a .wave too, the renderer's own output so named included.
    ASSERT_TRUE (succeeded (render ({ path ("in/x.wave"), path ("own.wave"), "--tail", "0.1" })));
    ASSERT_TRUE (succeeded (render ({ path ("own.wave"), path ("again.wav"), "--tail", "0.1" })));
    EXPECT_EQ (readWav (file ("again.wav")).rate, 48000.0);

    // A FLAC named otherwise is still named for what it is.
    file ("in/take.flac").copyFileTo (file ("disguised.wav"));
    const auto disguised = render ({ path ("disguised.wav"), path ("d.wav") });
    EXPECT_EQ (disguised.exitCode, 1);
    EXPECT_TRUE (disguised.stdErr.contains ("is FLAC audio, which the renderer does not read.")) << disguised.stdErr;
}

TEST_F (BatchTest, AFileCutShortRendersWithItsWarningInTheReportAndTheSummaryAndWarnsOnlyWhenRendered)
{
    writeLine ("lines/whole.wav", 1, 48000.0, 0.5, 1);
    writeLine ("lines/cut.wav", 1, 48000.0, 0.5, 2);
    auto bytes = bytesOf (file ("lines/cut.wav"));
    // 0.3 s of 24-bit mono at 48 kHz is 3 bytes × 14400 samples = 43200 bytes. The header still
    // promises 0.5 s.
    bytes.setSize (bytes.getSize() - 3 * 14400);  // 0.3 s of 24-bit mono gone
    ASSERT_TRUE (file ("lines/cut.wav").replaceWithData (bytes.getData(), bytes.getSize()));
    const auto warning = "The input file \"" + path ("lines/cut.wav")
                         + "\" is cut short: its header promises 0.5 s of audio, 0.2 s are there; rendering those 0.2 s.";

    const juce::StringArray arguments { "--batch", path ("lines"), path ("out"), "--tail", "0.1", "--report", path ("report.json"), "-j", "1" };
    const auto run = render (arguments);
    ASSERT_TRUE (succeeded (run));
    // The warning is printed when it happens, and again in the summary's own section.
    EXPECT_TRUE (run.stdErr.contains ("Warning: " + warning + "\n")) << run.stdErr;
    EXPECT_TRUE (run.stdErr.contains ("Rendered 2, skipped 0, failed 0 of 2 files in ")) << run.stdErr;
    EXPECT_TRUE (run.stdErr.contains ("Rendered with a warning:\n  cut.wav: " + warning + "\n")) << run.stdErr;
    auto report = juce::JSON::parse (file ("report.json"));
    EXPECT_EQ (rowFor (report, "cut.wav")["status"].toString(), "rendered");
    EXPECT_EQ (rowFor (report, "cut.wav")["reason"].toString(), warning);
    EXPECT_EQ (rowFor (report, "whole.wav")["reason"].toString(), "");

    // Run again: both are left as they are, and the file cut short does not warn again.
    const auto again = render (arguments);
    ASSERT_TRUE (succeeded (again));
    EXPECT_FALSE (again.stdErr.contains ("Warning")) << again.stdErr;
    report = juce::JSON::parse (file ("report.json"));
    EXPECT_EQ (rowFor (report, "cut.wav")["status"].toString(), "skipped");

    // Quiet and forced: the warning, as it happens, is all there is.
    auto quiet = arguments;
    // --force renders both files again, and -q leaves only the warning on stderr.
    quiet.addArray ({ "--force", "-q" });
    const auto forced = render (quiet);
    ASSERT_TRUE (succeeded (forced));
    EXPECT_EQ (forced.stdErr, "Warning: " + warning + "\n");
}

TEST_F (BatchTest, PickUpsListedWithTheRootLandWhereTheWholeBatchPutTheirLines)
{
    writeLine ("lines/chapter1/npc_01/line_034.wav", 1, 48000.0, 0.3, 1);
    writeLine ("lines/chapter1/npc_01/line_035.wav", 1, 48000.0, 0.3, 2);
    writeLine ("lines/chapter2/npc_02/line_090.wav", 1, 48000.0, 0.3, 3);
    writeLine ("elsewhere/line_999.wav", 1, 48000.0, 0.3, 4);
    const juce::StringArray shape { "--tail", "0.1", "--lead-in", "0", "-q" };
    auto whole = juce::StringArray { "--batch", path ("lines"), path ("out") };
    whole.addArray (shape);
    ASSERT_TRUE (succeeded (render (whole)));
    const auto before = bytesOf (file ("out/chapter1/npc_01/line_034.wav"));

    // The retakes come in, and a list names them (and a stray line from outside the tree).
    writeLine ("lines/chapter1/npc_01/line_034.wav", 1, 48000.0, 0.3, 11);
    writeLine ("lines/chapter1/npc_01/line_035.wav", 1, 48000.0, 0.3, 12);
    file ("pickups.txt").replaceWithText ("lines/chapter1/npc_01/line_034.wav\nlines/chapter1/npc_01/line_035.wav\nelsewhere/line_999.wav\n");

    // --root places each listed file by its path below the root, so the pickups land where the
    // whole batch put them. A file outside the root fails.
    auto pickups = juce::StringArray { "--batch", path ("pickups.txt"), path ("out"), "--root", path ("lines"), "--report", path ("r.json") };
    pickups.addArray (shape);
    const auto run = render (pickups);
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_EQ (run.stdErr, "failed line_999.wav: The input file \"" + path ("elsewhere/line_999.wav") + "\" is not inside the root folder \""
                               + path ("lines") + "\".\n");
    EXPECT_EQ (filesBelow ("out"), juce::StringArray ({ "chapter1/npc_01/line_034.wav", "chapter1/npc_01/line_035.wav",
                                                        "chapter2/npc_02/line_090.wav" }));
    // The retake replaced the earlier render.
    EXPECT_NE (bytesOf (file ("out/chapter1/npc_01/line_034.wav")), before) << "the retake replaced the old render";
    EXPECT_EQ (rowFor (juce::JSON::parse (file ("r.json")), "chapter1/npc_01/line_035.wav")["status"].toString(), "rendered");

    // Without the root the list mirrors from the folder its files share, as before; and the root
    // belongs to a batch, and must be a folder.
    file ("pickups.txt").replaceWithText ("lines/chapter1/npc_01/line_034.wav\n");
    auto plain = juce::StringArray { "--batch", path ("pickups.txt"), path ("plain") };
    plain.addArray (shape);
    ASSERT_TRUE (succeeded (render (plain)));
    EXPECT_EQ (filesBelow ("plain"), juce::StringArray ({ "line_034.wav" }));
    // --root without --batch makes the run exit with 2, not the 1 of a failed file.
    EXPECT_EQ (render ({ path ("lines/chapter2/npc_02/line_090.wav"), path ("one.wav"), "--root", path ("lines") }).exitCode, 2);
    // A root that is a file, not a folder, stops the run with exit code 1 and only this message.
    const auto notFolder = render ({ "--batch", path ("pickups.txt"), path ("o"), "--root", path ("pickups.txt") });
    EXPECT_EQ (notFolder.exitCode, 1);
    EXPECT_EQ (notFolder.stdErr, "The root folder \"" + path ("pickups.txt") + "\" is not a folder.\n");
}

TEST_F (BatchTest, WhatIsDoneDependsOnTheInputsContentsNotOnItsName)
{
    writeLine ("in/take.wave", 1, 48000.0, 0.3, 5);
    const juce::StringArray arguments { "--batch", path ("in"), path ("out"), "--tail", "0.1" };
    ASSERT_TRUE (succeeded (render (arguments)));
    // The rendered file records the name of its input, which --show-settings prints.
    EXPECT_TRUE (render ({ "--show-settings", path ("out/take.wav") }).stdOut.contains ("\ninput file: take.wave\n"));

    // The same recording under the name of its output: already rendered, left as it is.
    ASSERT_TRUE (file ("in/take.wave").moveFileTo (file ("in/take.wav")));
    const auto again = render (arguments);
    ASSERT_TRUE (succeeded (again));
    EXPECT_TRUE (again.stdErr.contains ("Rendered 0, skipped 1, failed 0 of 1 file in ")) << again.stdErr;
}
