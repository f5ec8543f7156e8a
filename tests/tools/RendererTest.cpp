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

    void writeWav (const juce::File& file, const juce::AudioBuffer<float>& signal, double rate)
    {
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        ASSERT_TRUE (stream->openedOk());
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), rate, static_cast<unsigned int> (signal.getNumChannels()), 24, {}, 0));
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
