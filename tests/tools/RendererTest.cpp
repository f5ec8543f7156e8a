// The renderer as a user runs it: the real program, real files, its exit code and its words.

#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
    struct Run
    {
        int exitCode;
        juce::String output;
    };

    Run render (const juce::StringArray& arguments)
    {
        juce::StringArray command { WRTX_RENDER_BINARY };
        command.addArray (arguments);

        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return { -1, "could not start " + command[0] };

        auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return { static_cast<int> (process.getExitCode()), output };
    }

    juce::AudioBuffer<float> noise (int channels, int length, int seed)
    {
        juce::AudioBuffer<float> signal (channels, length);
        wrtx::testing::fillWithNoise (signal, seed);
        return signal;
    }

    void writeWav (const juce::File& file, const juce::AudioBuffer<float>& signal, double rate, int bits = 24)
    {
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        ASSERT_TRUE (stream->openedOk());
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), rate, static_cast<unsigned int> (signal.getNumChannels()), bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples()));
    }

    struct Wav
    {
        juce::AudioBuffer<float> samples;
        double rate = 0.0;
        unsigned int bits = 0;
    };

    Wav readWav (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        Wav wav;
        if (reader == nullptr)
            return wav;
        wav.rate = reader->sampleRate;
        wav.bits = reader->bitsPerSample;
        wav.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&wav.samples, 0, wav.samples.getNumSamples(), 0, true, true);
        return wav;
    }

    class RendererTest : public ::testing::Test
    {
    protected:
        juce::TemporaryFile folderName;
        juce::File folder;

        void SetUp() override
        {
            folder = folderName.getFile();
            ASSERT_TRUE (folder.createDirectory());
        }

        void TearDown() override { folder.deleteRecursively(); }

        juce::File file (const char* name) const { return folder.getChildFile (name); }

        int filesInFolder() const { return folder.getNumberOfChildFiles (juce::File::findFiles); }
    };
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

        juce::StringArray arguments { file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName(),
                                      "--set", "mix=0", "--block", c.block };
        if (c.live)
            arguments.add ("--live");

        const auto run = render (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.output, "");  // quiet when stderr is not a terminal

        const auto out = readWav (file ("out.wav"));
        EXPECT_EQ (out.rate, c.rate);
        EXPECT_EQ (out.bits, 24u);
        ASSERT_EQ (out.samples.getNumChannels(), c.channels);

        // The input, then the tail until half a second of silence.
        ASSERT_EQ (out.samples.getNumSamples(), length + static_cast<int> (std::ceil (c.rate * 0.5)));
        for (int ch = 0; ch < c.channels; ++ch)
        {
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (out.samples.getSample (ch, i), signal.getSample (ch, i)) << "channel " << ch << " sample " << i;
            EXPECT_EQ (out.samples.getMagnitude (ch, length, out.samples.getNumSamples() - length), 0.0f);
        }

        EXPECT_EQ (filesInFolder(), 2);  // no temporary file left behind
    }
}

TEST_F (RendererTest, BadInputExitsWithOneSentenceAndWritesNothing)
{
    writeWav (file ("voice.wav"), noise (1, 4800, 1), 48000.0);
    writeWav (file ("three.wav"), noise (3, 4800, 3), 48000.0);
    file ("notes.wav").replaceWithText ("these are not samples");

    const auto voice = file ("voice.wav").getFullPathName();
    const auto out = file ("out.wav").getFullPathName();

    struct Case { juce::StringArray arguments; int exitCode; const char* says; };
    const Case cases[] {
        { { file ("missing.wav").getFullPathName(), out }, 1, "does not exist" },
        { { file ("notes.wav").getFullPathName(), out }, 1, "is not a WAV or AIFF audio file" },
        { { file ("three.wav").getFullPathName(), out }, 1, "has 3 channels; only mono and stereo" },
        { { voice, out, "--set", "nope=1" }, 1, "Unknown parameter ID \"nope\"; the IDs are haunt, whisper," },
        { { voice, out, "--set", "haunt=1.5" }, 1, "The value 1.5 for \"haunt\" is out of range; it takes 0 to 1." },
        { { voice, out, "--set", "input=-30" }, 1, "it takes -24 to 24" },
        { { voice, out, "--set", "mix=loud" }, 1, "The value \"loud\" for \"mix\" is not a number." },
        { { voice, out, "--set", "type=1.5" }, 1, "must be a whole number from 0 to 3" },
        { { voice, out, "--set", "live=2" }, 1, "out of range" },
        { { voice, file ("no/such/folder/out.wav").getFullPathName() }, 1, "does not exist" },
        { { voice, out, "--block", "0" }, 2, "--block needs a whole number" },
        { { voice, out, "--block", "12a" }, 2, "--block needs a whole number" },
        { { voice, out, "--set" }, 2, "--set needs a setting in the form ID=VALUE" },
        { { voice, out, "--frobnicate" }, 2, "Unknown option --frobnicate." },
        { { voice, out, "--preset", "Nonesuch" }, 1, "There is no factory preset \"Nonesuch\"; give a name or a number from 0 to 13." },
        { { voice, out, "--preset", "14" }, 1, "There is no factory preset \"14\"" },
        { { voice, out, "--preset-file", file ("missing.wraithtonepreset").getFullPathName() }, 1, "\"missing.wraithtonepreset\" could not be found." },
        { { voice, out, "--preset-file", voice }, 1, "\"voice.wav\" is not a Palewick Wraithtone Effect preset." },
        { { voice }, 2, "Name exactly one input file and one output file." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto run = render (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
        if (c.exitCode == 1)
        {
            EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << run.output;
        }
        EXPECT_FALSE (file ("out.wav").exists());
        EXPECT_EQ (filesInFolder(), 3);
    }
}

TEST_F (RendererTest, PresetsApplyBeforeSettingsAndTheRenderedSettingsCanBeSaved)
{
    writeWav (file ("voice.wav"), noise (1, 4800, 8), 48000.0);
    const auto saved = file ("used.wraithtonepreset");

    // A factory preset by its title, a setting that wins over it, and the settings saved.
    const auto run = render ({ file ("voice.wav").getFullPathName(), file ("out.wav").getFullPathName(),
                               "--preset", "hook swell", "--set", "space=0.9", "--save-preset", saved.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto xml = juce::parseXML (saved);
    ASSERT_NE (xml, nullptr);
    auto valueOf = [&] (const char* id) { return xml->getChildByAttribute ("id", id)->getDoubleAttribute ("value"); };
    EXPECT_DOUBLE_EQ (valueOf ("haunt"), 1.0);             // from the preset
    EXPECT_NEAR (valueOf ("output"), 1.6, 1e-5);           // from the preset
    EXPECT_NEAR (valueOf ("space"), 0.9, 1e-5);            // the setting won
    EXPECT_EQ (xml->getIntAttribute ("program"), 6);

    // The saved file renders the same settings again.
    const auto again = render ({ file ("voice.wav").getFullPathName(), file ("again.wav").getFullPathName(),
                                 "--preset-file", saved.getFullPathName() });
    ASSERT_EQ (again.exitCode, 0) << again.output;
    EXPECT_EQ (readWav (file ("again.wav")).samples.getNumSamples(), readWav (file ("out.wav")).samples.getNumSamples());
}

TEST_F (RendererTest, NeverOverwritesItsInput)
{
    writeWav (file ("voice.wav"), noise (2, 4800, 5), 48000.0);
    juce::MemoryBlock before;
    ASSERT_TRUE (file ("voice.wav").loadFileAsData (before));
    ASSERT_TRUE (file ("voice.wav").createSymbolicLink (file ("link.wav"), false));

    // The same file, also when named by another path.
    for (const auto& name : { file ("voice.wav").getFullPathName(), file ("link.wav").getFullPathName() })
    {
        const auto run = render ({ file ("voice.wav").getFullPathName(), name });
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.output.contains ("never overwrites its input")) << run.output;
        juce::MemoryBlock after;
        EXPECT_TRUE (file ("voice.wav").loadFileAsData (after));
        EXPECT_EQ (after, before);
        EXPECT_EQ (filesInFolder(), 2);
    }
}

TEST_F (RendererTest, AFileCutShortRendersWhatItHoldsWithAWarning)
{
    constexpr double rate = 48000.0;
    constexpr int promised = 24000, present = 9600, bytesPerFrame = 3;
    writeWav (file ("whole.wav"), noise (1, promised, 8), rate);
    const auto signal = readWav (file ("whole.wav")).samples;

    // The header still promises 0.5 s; 0.2 s and a stray byte of the next frame are there.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file ("whole.wav").loadFileAsData (bytes));
    const auto header = static_cast<int> (bytes.getSize()) - promised * bytesPerFrame;
    bytes.setSize (static_cast<size_t> (header + present * bytesPerFrame + 1));
    ASSERT_TRUE (file ("cut.wav").replaceWithData (bytes.getData(), bytes.getSize()));

    const auto run = render ({ file ("cut.wav").getFullPathName(), file ("out.wav").getFullPathName(), "--set", "mix=0" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output, "Warning: The input file \"" + file ("cut.wav").getFullPathName()
                               + "\" is cut short: its header promises 0.5 s of audio, 0.2 s are there; rendering those 0.2 s.\n");

    const auto out = readWav (file ("out.wav"));
    ASSERT_EQ (out.samples.getNumSamples(), present + static_cast<int> (rate * 0.5));  // what is there, then the tail
    for (int i = 0; i < present; ++i)
        ASSERT_EQ (out.samples.getSample (0, i), signal.getSample (0, i)) << i;

    // Nothing of the promised audio at all: nothing to render.
    bytes.setSize (static_cast<size_t> (header));
    ASSERT_TRUE (file ("empty.wav").replaceWithData (bytes.getData(), bytes.getSize()));
    const auto none = render ({ file ("empty.wav").getFullPathName(), file ("none.wav").getFullPathName() });
    EXPECT_EQ (none.exitCode, 1);
    EXPECT_EQ (none.output, "The input file \"" + file ("empty.wav").getFullPathName()
                                + "\" is cut short: its header promises 0.5 s of audio, but none of it is there.\n");
    EXPECT_FALSE (file ("none.wav").exists());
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
        juce::StringArray arguments { file ("float.wav").getFullPathName(), file ("out.wav").getFullPathName(), "--set", "mix=0" };
        if (c.bits != nullptr)
            arguments.addArray ({ "--bits", c.bits });
        const auto run = render (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto out = readWav (file ("out.wav"));
        EXPECT_EQ (out.bits, c.written);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < signal.getNumSamples(); ++i)
            {
                const auto expected = c.written == 32u ? signal.getSample (ch, i) : std::clamp (signal.getSample (ch, i), -1.0f, 32767.0f / 32768.0f);
                ASSERT_NEAR (out.samples.getSample (ch, i), expected, c.tolerance) << ch << ", " << i;
            }
    }

    const auto wrong = render ({ file ("float.wav").getFullPathName(), file ("x.wav").getFullPathName(), "--bits", "32" });
    EXPECT_EQ (wrong.exitCode, 2);
    EXPECT_TRUE (wrong.output.startsWith ("--bits takes 16, 24 or 32f (32-bit float).\n")) << wrong.output;
}
