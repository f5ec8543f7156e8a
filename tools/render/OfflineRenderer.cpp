/*
 * Renders one audio file through the effect into a WAV with a "voice" cue at the input's first
 * sample and a provenance record in its metadata. render checks the input, prepares the output
 * target and opens the input through the guarded stream. It then works out latency, lead-in and
 * provenance, and skips the file when the existing output records the same render. Otherwise it
 * prepares or reuses the processor and feeds it lead-in silence, then the input, then silence, a
 * block at a time. It drops the first latency samples of the output and hands the rest to the
 * assembler, then commits the target only when every write succeeded.
 */
#include "tools/render/OfflineRenderer.h"

#include "dsp/SwellVerb.h"
#include "engine/BlockTargets.h"
#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "tools/render/AudioFileExtent.h"
#include "tools/render/ExactWavWriter.h"
#include "tools/render/GuardedWavStream.h"
#include "tools/render/InputFormats.h"
#include "tools/render/OutputAssembler.h"
#include "tools/render/OutputTarget.h"
#include "tools/render/Provenance.h"
#include "tools/render/QuotedPath.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace
{
    double threadCpuSeconds()
    {
        // Measures only the calling thread's CPU time, so each worker's outcome counts its own
        // work.
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double> (now.tv_sec) + 1e-9 * static_cast<double> (now.tv_nsec);
    }

    // The file's length and the voice's cue, for the report of an output left as it was.
    void describeExisting (const juce::File& file, OfflineRenderer::Outcome& outcome)
    {
        // Reads through the guarded stream so the header of an earlier output can be read safely.
        // If no reader is made, or the rate is not positive, the outcome is left unchanged.
        std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (new GuardedWavStream (file), true));
        if (reader == nullptr || ! (reader->sampleRate > 0.0))
            return;
        outcome.outputSeconds = static_cast<double> (reader->lengthInSamples) / reader->sampleRate;
        if (reader->metadataValues.getValue ("NumCuePoints", "0").getIntValue() > 0)
            outcome.voiceOffsetSeconds = static_cast<double> (reader->metadataValues.getValue ("Cue0Offset", "0").getLargeIntValue()) / reader->sampleRate;
    }

    juce::StringPairArray metadataFor (const juce::String& provenance, juce::int64 voiceOffset)
    {
        juce::StringPairArray metadata;
        metadata.set (juce::WavAudioFormat::riffInfoSoftware, Provenance::software());
        metadata.set (juce::WavAudioFormat::riffInfoComment2, provenance);

        // The cue point "voice" where the input's first sample lies. Position and sample offset
        // both carry it: readers take one or the other.
        const auto at = juce::String (voiceOffset);
        metadata.set ("NumCuePoints", "1");
        metadata.set ("Cue0Identifier", "1");
        metadata.set ("Cue0Order", at);
        metadata.set ("Cue0Offset", at);
        metadata.set ("NumCueLabels", "1");
        metadata.set ("CueLabel0Identifier", "1");
        metadata.set ("CueLabel0Text", "voice");
        return metadata;
    }
} // namespace

OfflineRenderer::OfflineRenderer (ProcessorFactory factory, const EffectSettings& effectSettings, const RenderOptions& renderOptions)
    : createProcessor (std::move (factory)), settings (effectSettings), options (renderOptions)
{
}

OfflineRenderer::~OfflineRenderer()
{
    if (processor != nullptr)
        processor->releaseResources();
}

juce::int64 OfflineRenderer::leadInSamples (double rate, int latency) const
{
    // An explicit lead-in is rounded from seconds, so 0.5 s at 48000 Hz gives 24000 samples. An
    // automatic lead-in is the swell's length for this latency and HAUNT value.
    if (! options.leadIn.automatic)
        return static_cast<juce::int64> (std::llround (options.leadIn.seconds * rate));

    // The swell's length at these settings: none when it is not heard (LIVE, bypassed, HAUNT off).
    const auto haunt = settings.plain (WRTXParameterIds::haunt);
    if (latency <= 0 || haunt <= 0.0f || settings.plain (WRTXParameterIds::live) > 0.5f || settings.plain (WRTXParameterIds::bypass) > 0.5f)
        return 0;
    GhostSettings asked;
    asked.haunt = haunt;
    return wrtx::SwellVerb::swellLength (rate, { latency, wrtx::BlockTargets::from (asked).swellSeconds });
}

bool OfflineRenderer::prepareProcessor (double rate, int channels, juce::String& error)
{
    // A different rate or channel count needs a new processor, because the bus layout and settings
    // are only applied when one is made.
    if (processor != nullptr && (rate != preparedRate || channels != preparedChannels))
    {
        processor->releaseResources();
        processor.reset();
    }

    if (processor == nullptr)
    {
        processor = createProcessor();
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);

        if (processor == nullptr || ! processor->setBusesLayout (layout))
        {
            processor.reset();
            error = "The effect does not accept " + set.getDescription().toLowerCase() + " audio.";
            return false;
        }

        settings.applyTo (*processor);
        processor->setNonRealtime (true);
        preparedRate = rate;
        preparedChannels = channels;
    }

    // Runs on every call, even for a reused processor, because render releases resources at the
    // end of each file.
    processor->setRateAndBufferSizeDetails (rate, options.blockSize);
    processor->prepareToPlay (rate, options.blockSize);
    return true;
}

OfflineRenderer::Outcome OfflineRenderer::render (const juce::File& input, const juce::File& output, bool skipDone,
                                                  const ProgressCallback& progress, const WarningCallback& warn)
{
    const auto cpuAtStart = threadCpuSeconds();
    Outcome outcome;
    // Records the CPU time on every failure path and returns the outcome, so each check can simply
    // return fail(...).
    const auto fail = [&outcome, cpuAtStart] (const juce::String& sentence)
    {
        outcome.status = Outcome::Status::failed;
        outcome.reason = sentence;
        outcome.cpuSeconds = threadCpuSeconds() - cpuAtStart;
        return outcome;
    };

    if (! input.existsAsFile())
        return fail ("The input file " + quoted (input) + " does not exist.");

    juce::String error;
    auto target = OutputTarget::prepare (output, OutputTarget::wav, input, error);
    if (! target.has_value())
        return fail (error);

    // By what the file holds, not by its name: a WAV named .wave (the renderer's own output may
    // be) reads as one named .wav.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::StringArray hiddenChunks;
    // Hidden chunk names are copied before the stream is moved into the format manager.
    if (auto stream = std::make_unique<GuardedWavStream> (input); stream->openedOk())
    {
        hiddenChunks = stream->hiddenChunks();
        reader.reset (formats.createReaderFor (std::move (stream)));
    }

    if (reader == nullptr)
    {
        // Lack of read access is reported first; otherwise the file's first bytes decide the
        // sentence.
        if (! input.hasReadAccess())
            return fail ("The input file " + quoted (input) + " cannot be read.");
        return fail (InputFormats::problemByContent (input));
    }

    const auto channels = static_cast<int> (reader->numChannels);
    const auto rate = reader->sampleRate;
    auto inputLength = reader->lengthInSamples;

    if (channels < 1 || channels > 2)
        return fail ("The input file has " + juce::String (channels) + " channels; only mono and stereo files can be rendered.");

    if (! (rate > 0.0) || inputLength <= 0)
        return fail ("The input file " + quoted (input) + " holds no audio.");

    // A file cut short renders what it holds, as the usual audio tools do with a recording that
    // stopped early: the audio is the user's, and silence in place of the missing part would
    // pass for sound that was there.
    juce::String warning;  // told once the file is known to render, not for one left as it is
    if (! hiddenChunks.isEmpty())
        warning = "The input file " + quoted (input) + " has " + (hiddenChunks.size() == 1 ? "an " + hiddenChunks[0] + " chunk" : "XML chunks")
                  + " whose text cannot be read safely; rendering without reading it.";
    // A frame's size is channels times bytes per sample, so stereo 24-bit is 6 bytes. If no frames
    // are present the render fails; if fewer than the header's count are present, only those are
    // rendered, with a warning.
    const auto present = AudioFileExtent::framesPresent (input, inputLength, channels * static_cast<int> (reader->bitsPerSample / 8));
    if (present < inputLength)
    {
        const auto seconds = [rate] (juce::int64 frames) { return juce::String (static_cast<double> (frames) / rate, 1) + " s"; };
        if (present <= 0)
            return fail ("The input file " + quoted (input) + " is cut short: its header promises " + seconds (inputLength)
                         + " of audio, but none of it is there.");
        warning << (warning.isEmpty() ? "" : " ") << "The input file " << quoted (input) << " is cut short: its header promises "
                << seconds (inputLength) << " of audio, " << seconds (present) << " are there; rendering those " << seconds (present) << ".";
        inputLength = present;
    }
    outcome.inputSeconds = static_cast<double> (inputLength) / rate;

    auto bits = 24;
    switch (options.sampleFormat)
    {
        // likeInput keeps float input as 32-bit float and writes any fixed-point input as 24-bit.
        case RenderOptions::SampleFormat::likeInput: bits = reader->usesFloatingPointData ? 32 : 24; break;
        case RenderOptions::SampleFormat::fixed16:   bits = 16; break;
        case RenderOptions::SampleFormat::fixed24:   bits = 24; break;
        case RenderOptions::SampleFormat::float32:   bits = 32; break;
    }

    const auto digest = Provenance::digestOf (input);
    // An empty digest means the input could not be hashed.
    if (digest.isEmpty())
        return fail ("The input file " + quoted (input) + " cannot be read.");

    // What the file would record, known before anything is prepared: a file already made so is
    // left as it is at the cost of reading two headers and hashing its input.
    auto latency = static_cast<juce::int64> (WRTXProcessor::latencyFor (rate, 0, settings.plain (WRTXParameterIds::live) > 0.5f));
    auto leadIn = leadInSamples (rate, static_cast<int> (latency));
    auto provenance = Provenance::describe (settings, options, bits, static_cast<double> (leadIn) / rate, input.getFileName(), digest);

    // Existing provenance is read only when skipping is allowed and the target is a file rather
    // than a stream.
    const auto recorded = skipDone && ! target->isStream() ? Provenance::readFrom (target->destination()) : std::nullopt;
    if (recorded.has_value() && Provenance::sameRender (*recorded, provenance))
    {
        // The target is discarded so the existing file is left as it is, while the report still
        // gives its length and cue.
        target->discard();
        outcome.status = Outcome::Status::skipped;
        outcome.reason = "already rendered from this input with these settings";
        describeExisting (target->destination(), outcome);
        outcome.cpuSeconds = threadCpuSeconds() - cpuAtStart;
        return outcome;
    }

    if (! prepareProcessor (rate, channels, error))
        return fail (error);

    // Warns only now, so a file that is skipped or fails preparation gets no warning.
    if (warning.isNotEmpty() && warn)
        warn (warning);

    // The processor has the last word on its latency.
    if (const auto reported = static_cast<juce::int64> (processor->getLatencySamples()); reported != latency)
    {
        latency = reported;
        leadIn = leadInSamples (rate, static_cast<int> (latency));
        provenance = Provenance::describe (settings, options, bits, static_cast<double> (leadIn) / rate, input.getFileName(), digest);
    }
    outcome.voiceOffsetSeconds = static_cast<double> (leadIn) / rate;
    const auto block = options.blockSize;

    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = std::make_unique<juce::FileOutputStream> (target->scratch());
        // Truncating from the start ensures nothing earlier remains past the new data.
        if (stream->openedOk() && stream->setPosition (0) && stream->truncate().wasOk())
            writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), rate, static_cast<unsigned int> (channels), bits,
                                                                  metadataFor (provenance, leadIn), 0));
        // The writer owns the stream only once it exists; otherwise the unique_ptr frees the
        // stream here.
        if (writer != nullptr)
            stream.release();
    }

    if (writer == nullptr)
    {
        processor->releaseResources();
        return fail ("The output file " + quoted (output) + " cannot be written.");
    }

    const auto longestTail = static_cast<juce::int64> (std::ceil (processor->getTailLengthSeconds() * rate));
    ExactWavWriter exactWriter (*writer, channels, block);
    // The assembler is given the minimum length (lead-in plus input), the tail option and the
    // processor's longest tail. A false return from add ends the loop.
    OutputAssembler assembler (exactWriter, channels, rate, leadIn + inputLength, options.tail, longestTail, block);

    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    juce::int64 fed = 0;            // samples fed to the processor: the lead-in's silence, the input, silence
    juce::int64 toSkip = latency;   // output samples that precede the file's first sample
    // Progress reaches 1 when the last input sample has come out of the processor, and stays at 1
    // during the tail.
    const auto feedBeforeTail = static_cast<double> (leadIn + inputLength + latency);

    for (;;)
    {
        buffer.clear();
        const auto from = fed - leadIn;  // the input's sample at the block's start
        const auto first = std::clamp<juce::int64> (-from, 0, block);
        // For example, with leadIn 100, block 64 and fed 64: from is -36 and first is 36, so input
        // samples from 0 fill slots 36 to 63.
        const auto last = std::clamp<juce::int64> (inputLength - from, 0, block);
        if (last > first)
            reader->read (&buffer, static_cast<int> (first), static_cast<int> (last - first), from + first, true, channels > 1);
        fed += block;

        processor->processBlock (buffer, midi);

        // Latency is dropped from the front of the output, across blocks if needed. A latency of
        // 150 with block 64 drops 64, then 64, then 22.
        const auto start = static_cast<int> (std::min<juce::int64> (toSkip, block));
        toSkip -= start;

        if (progress)
            progress (std::min (1.0, static_cast<double> (fed) / feedBeforeTail));

        if (! assembler.add (buffer, start, block - start))
            break;
    }

    processor->releaseResources();
    auto written = assembler.finish();
    // The writer is flushed even after the assembler fails, and either failure fails the file.
    written = writer->flush() && written;
    // Closes the writer before commit, so the file is complete.
    writer.reset();

    if (! written)
        return fail ("The output file " + quoted (output) + " cannot be written.");

    if (const auto committed = target->commit(); committed.failed())
        return fail (committed.getErrorMessage());

    outcome.status = Outcome::Status::rendered;
    outcome.reason = warning;
    // The output length is whatever the assembler wrote, lead-in and tail included.
    outcome.outputSeconds = static_cast<double> (assembler.length()) / rate;
    outcome.cpuSeconds = threadCpuSeconds() - cpuAtStart;
    return outcome;
}
