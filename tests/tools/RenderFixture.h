#pragma once

// What the renderer's tests share: a folder of their own, WAV files in and out, and the real
// program run as a user runs it.

#include "tests/support/TestSignals.h"
#include "tests/tools/ProgramRun.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace wrtx::testing
{

inline juce::AudioBuffer<float> noise (int channels, int length, int seed)
{
    juce::AudioBuffer<float> signal (channels, length);
    fillWithNoise (signal, seed);
    return signal;
}

/** A spoken line as a trimmed file has it: sound from the first sample, a harmonic voice with
    a little noise, then a short decay. */
inline juce::AudioBuffer<float> spokenLine (int channels, double rate, double seconds, int seed)
{
    const auto length = static_cast<int> (seconds * rate);
    juce::AudioBuffer<float> line (channels, length);
    juce::Random random (seed);
    for (int i = 0; i < length; ++i)
    {
        const auto t = i / rate;
        const auto envelope = std::min (1.0, (seconds - t) / 0.1);
        auto x = 0.0;
        for (int h = 1; h <= 6; ++h)
            x += std::sin (2.0 * M_PI * 140.0 * h * t) / h;
        const auto sample = static_cast<float> (0.25 * envelope * x) + 0.01f * (random.nextFloat() - 0.5f);
        for (int ch = 0; ch < channels; ++ch)
            line.setSample (ch, i, sample);
    }
    return line;
}

inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& signal, double rate, int bits = 24)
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
    juce::StringPairArray metadata;

    int length() const { return samples.getNumSamples(); }

    /** The sample the cue point named "voice" marks, or -1. */
    int voiceCue() const
    {
        if (metadata.getValue ("NumCuePoints", "0") != "1" || metadata.getValue ("CueLabel0Text", "") != "voice")
            return -1;
        return metadata.getValue ("Cue0Offset", "-1").getIntValue();
    }
};

inline Wav readWav (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    Wav wav;
    if (reader == nullptr)
        return wav;
    wav.rate = reader->sampleRate;
    wav.bits = reader->bitsPerSample;
    wav.metadata = reader->metadataValues;
    wav.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&wav.samples, 0, wav.samples.getNumSamples(), 0, true, true);
    return wav;
}

inline juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** The renderer run to its end. */
inline ProgramRun render (const juce::StringArray& arguments, const juce::StringArray& environment = {})
{
    juce::StringArray command { WRTX_RENDER_BINARY };
    command.addArray (arguments);
    ProgramRun run (command, environment);
    run.finish();
    return run;
}

/** A run that ended well, or why not: its exit status, the signal that ended it and what it said
    on standard error, so that a failure seen once on a loaded machine can be read afterwards. */
inline ::testing::AssertionResult succeeded (const ProgramRun& run)
{
    if (run.exitCode == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "exit status " << run.exitCode << ", signal " << run.signalled << ", standard error:\n"
                                         << run.stdErr;
}

/** A test with a folder of its own, removed afterwards. */
class RenderTest : public ::testing::Test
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

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    /** Every file below the folder, by its path from there. */
    juce::StringArray filesBelow (const juce::String& name = {}) const
    {
        const auto root = name.isEmpty() ? folder : file (name);
        juce::StringArray found;
        for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles))
            found.add (entry.getFile().getRelativePathFrom (root));
        found.sort (false);
        return found;
    }
};

} // namespace wrtx::testing
