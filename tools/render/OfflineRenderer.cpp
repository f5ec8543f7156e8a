#include "tools/render/OfflineRenderer.h"

#include "plugin/PluginProcessor.h"
#include "tools/render/AudioFileExtent.h"
#include "presets/PresetFile.h"
#include "presets/Presets.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace
{
    juce::String quoted (const juce::File& file) { return "\"" + file.getFullPathName() + "\""; }

    bool sameFile (const juce::File& a, const juce::File& b)
    {
        if (a == b)
            return true;

        std::error_code error;
        return std::filesystem::equivalent (a.getFullPathName().toStdString(),
                                            b.getFullPathName().toStdString(), error);
    }

    juce::String knownIds (const juce::AudioProcessor& processor)
    {
        juce::StringArray ids;
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                ids.add (withId->paramID);
        return ids.joinIntoString (", ");
    }

    juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (ranged->paramID == id)
                    return ranged;
        return nullptr;
    }

    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        if (utf8.empty())
            return std::nullopt;

        char* end = nullptr;
        const auto value = std::strtod (utf8.c_str(), &end);
        if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    bool takesWholeNumbers (const juce::RangedAudioParameter& parameter)
    {
        return dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr
            || dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr
            || dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr;
    }

    juce::Result applySetting (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text)
    {
        auto* parameter = findParameter (processor, id);
        if (parameter == nullptr)
            return juce::Result::fail ("Unknown parameter ID \"" + id + "\"; the IDs are " + knownIds (processor) + ".");

        const auto& range = parameter->getNormalisableRange();
        const auto lowest = juce::String (range.start);
        const auto highest = juce::String (range.end);
        const auto value = parseNumber (text);

        if (! value.has_value())
            return juce::Result::fail ("The value \"" + text + "\" for \"" + id + "\" is not a number.");

        if (takesWholeNumbers (*parameter) && *value != std::floor (*value))
            return juce::Result::fail ("The value " + text + " for \"" + id + "\" must be a whole number from "
                                       + lowest + " to " + highest + ".");

        if (*value < static_cast<double> (range.start) || *value > static_cast<double> (range.end))
            return juce::Result::fail ("The value " + text + " for \"" + id + "\" is out of range; it takes "
                                       + lowest + " to " + highest + ".");

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (*value)));
        return juce::Result::ok();
    }

    // JUCE's float-to-integer writer scales by 2^(b-1) - 1 while its readers divide by 2^(b-1), so
    // every pass through a fixed-point file would move loud samples by one step. Scaling by 2^(b-1)
    // both ways makes a render at MIX 0 hand back exactly the samples it was given. Float output
    // goes through unchanged.
    class ExactWavWriter
    {
    public:
        ExactWavWriter (juce::AudioFormatWriter& w, int channels, int blockSize)
            : writer (w), samples (static_cast<size_t> (channels), std::vector<int> (static_cast<size_t> (blockSize) + 1))
        {
            for (auto& channel : samples)
                pointers.push_back (channel.data());
            pointers.push_back (nullptr);
        }

        bool write (const juce::AudioBuffer<float>& buffer, int start, int count)
        {
            if (writer.isFloatingPoint())
                return writer.writeFromAudioSampleBuffer (buffer, start, count);

            const auto bits = writer.getBitsPerSample();
            const auto fullScale = std::ldexp (1.0, bits - 1);
            const auto highest = static_cast<long> (fullScale) - 1;
            for (size_t ch = 0; ch < samples.size(); ++ch)
            {
                const auto* in = buffer.getReadPointer (static_cast<int> (ch), start);
                for (int i = 0; i < count; ++i)
                {
                    const auto step = std::clamp (std::lrint (static_cast<double> (in[i]) * fullScale), -highest - 1, highest);
                    samples[ch][static_cast<size_t> (i)] = static_cast<int> (step) * (1 << (32 - bits));  // left-justified 32-bit
                }
            }
            return writer.write (pointers.data(), count);
        }

    private:
        juce::AudioFormatWriter& writer;
        std::vector<std::vector<int>> samples;
        std::vector<const int*> pointers;
    };

    // A factory preset by its number, its full name or its title, ignoring case.
    int factoryPresetIndex (const juce::String& wanted)
    {
        const auto& all = WRTXPresets::all();
        if (wanted.containsOnly ("0123456789"))
        {
            const auto index = wanted.getIntValue();
            return index >= 0 && index < static_cast<int> (all.size()) ? index : -1;
        }
        for (size_t i = 0; i < all.size(); ++i)
        {
            const juce::String name (all[i].name);
            if (name.equalsIgnoreCase (wanted) || name.fromLastOccurrenceOf (" / ", false, false).equalsIgnoreCase (wanted))
                return static_cast<int> (i);
        }
        return -1;
    }

    juce::Result applyPresets (juce::AudioProcessor& processor, const RenderRequest& request)
    {
        auto* wraithtone = dynamic_cast<WRTXProcessor*> (&processor);

        if (request.factoryPreset.isNotEmpty())
        {
            const auto index = factoryPresetIndex (request.factoryPreset);
            if (index < 0)
                return juce::Result::fail ("There is no factory preset \"" + request.factoryPreset + "\"; give a name or a number from 0 to "
                                           + juce::String (static_cast<int> (WRTXPresets::all().size()) - 1) + ".");
            processor.setCurrentProgram (index);
        }

        if (request.presetFile != juce::File() && wraithtone != nullptr)
            if (const auto outcome = WRTXPresetFile::load (*wraithtone, request.presetFile); ! outcome.ok)
                return juce::Result::fail (outcome.message);

        return juce::Result::ok();
    }

    bool frameIsSilent (const juce::AudioBuffer<float>& buffer, int index)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            if (std::abs (buffer.getSample (ch, index)) >= OfflineRenderer::silenceThreshold)
                return false;
        return true;
    }
} // namespace

OfflineRenderer::OfflineRenderer (ProcessorFactory factory) : createProcessor (std::move (factory)) {}

juce::Result OfflineRenderer::render (const RenderRequest& request, const ProgressCallback& progress, const WarningCallback& warn) const
{
    const auto& input = request.input;
    const auto& output = request.output;

    if (! input.existsAsFile())
        return juce::Result::fail ("The input file " + quoted (input) + " does not exist.");

    if (sameFile (input, output))
        return juce::Result::fail ("The output file must not be the input file; the renderer never overwrites its input.");

    if (! output.getParentDirectory().isDirectory())
        return juce::Result::fail ("The folder of the output file " + quoted (output) + " does not exist.");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));

    if (reader == nullptr)
    {
        if (! input.hasReadAccess())
            return juce::Result::fail ("The input file " + quoted (input) + " cannot be read.");
        return juce::Result::fail ("The input file " + quoted (input) + " is not a WAV or AIFF audio file.");
    }

    const auto channels = static_cast<int> (reader->numChannels);
    const auto rate = reader->sampleRate;
    auto inputLength = reader->lengthInSamples;

    if (channels < 1 || channels > 2)
        return juce::Result::fail ("The input file has " + juce::String (channels)
                                   + " channels; only mono and stereo files can be rendered.");

    if (! (rate > 0.0) || inputLength <= 0)
        return juce::Result::fail ("The input file " + quoted (input) + " holds no audio.");

    // A file cut short renders what it holds, as the usual audio tools do with a recording that
    // stopped early: the audio is the user's, and silence in place of the missing part would
    // pass for sound that was there.
    const auto present = AudioFileExtent::framesPresent (input, inputLength, channels * static_cast<int> (reader->bitsPerSample / 8));
    if (present < inputLength)
    {
        const auto seconds = [rate] (juce::int64 frames) { return juce::String (static_cast<double> (frames) / rate, 1) + " s"; };
        if (present <= 0)
            return juce::Result::fail ("The input file " + quoted (input) + " is cut short: its header promises "
                                       + seconds (inputLength) + " of audio, but none of it is there.");
        if (warn)
            warn ("The input file " + quoted (input) + " is cut short: its header promises " + seconds (inputLength) + " of audio, "
                  + seconds (present) + " are there; rendering those " + seconds (present) + ".");
        inputLength = present;
    }

    auto bits = 24;
    switch (request.sampleFormat)
    {
        case RenderRequest::SampleFormat::likeInput: bits = reader->usesFloatingPointData ? 32 : 24; break;
        case RenderRequest::SampleFormat::fixed16:   bits = 16; break;
        case RenderRequest::SampleFormat::fixed24:   bits = 24; break;
        case RenderRequest::SampleFormat::float32:   bits = 32; break;
    }

    auto processor = createProcessor();
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    if (processor == nullptr || ! processor->setBusesLayout (layout))
        return juce::Result::fail ("The effect does not accept " + set.getDescription().toLowerCase() + " audio.");

    if (auto applied = applyPresets (*processor, request); applied.failed())
        return applied;

    for (const auto& [id, value] : request.settings)
        if (auto applied = applySetting (*processor, id, value); applied.failed())
            return applied;

    const auto block = request.blockSize;
    processor->setNonRealtime (true);
    processor->setRateAndBufferSizeDetails (rate, block);
    processor->prepareToPlay (rate, block);

    const auto latency = static_cast<int64_t> (processor->getLatencySamples());
    const auto longestTail = static_cast<int64_t> (std::ceil (processor->getTailLengthSeconds() * rate));
    const auto silenceNeeded = static_cast<int64_t> (std::ceil (silenceSeconds * rate));

    juce::TemporaryFile temporary (output);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
        if (stream->openedOk())
            writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), rate, static_cast<unsigned int> (channels), bits, {}, 0));
        if (writer != nullptr)
            stream.release();
    }

    if (writer == nullptr)
    {
        processor->releaseResources();
        return juce::Result::fail ("The output file " + quoted (output) + " cannot be written.");
    }

    ExactWavWriter exactWriter (*writer, channels, block);
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    int64_t consumed = 0;       // input samples fed to the processor
    int64_t toSkip = latency;   // output samples that precede the first input sample
    int64_t written = 0;        // output samples written, aligned to the input
    int64_t quietRun = 0;       // trailing samples below the silence threshold
    auto writeFailed = false;

    for (;;)
    {
        buffer.clear();
        const auto fromInput = static_cast<int> (std::clamp<int64_t> (inputLength - consumed, 0, block));
        if (fromInput > 0)
            reader->read (&buffer, 0, fromInput, consumed, true, channels > 1);
        consumed += block;

        processor->processBlock (buffer, midi);

        auto start = 0;
        if (toSkip > 0)
        {
            start = static_cast<int> (std::min<int64_t> (toSkip, block));
            toSkip -= start;
        }

        auto count = block - start;
        auto finished = false;

        if (count > 0 && written + count > inputLength)
        {
            // Past the end of the input: keep going while the tail still sounds.
            const auto inputPart = static_cast<int> (std::max<int64_t> (0, inputLength - written));
            const auto tailSoFar = std::max<int64_t> (0, written - inputLength);
            auto tailPart = count - inputPart;

            for (int i = 0; i < tailPart; ++i)
            {
                quietRun = frameIsSilent (buffer, start + inputPart + i) ? quietRun + 1 : 0;
                if (quietRun >= silenceNeeded || tailSoFar + i + 1 >= longestTail)
                {
                    tailPart = i + 1;
                    finished = true;
                    break;
                }
            }
            count = inputPart + tailPart;
        }

        if (count > 0)
        {
            writeFailed = writeFailed || ! exactWriter.write (buffer, start, count);
            written += count;
        }

        if (progress)
            progress (std::min (1.0, static_cast<double> (consumed) / static_cast<double> (inputLength + latency)));

        if (finished || writeFailed)
            break;
    }

    processor->releaseResources();
    writeFailed = writeFailed || ! writer->flush();
    writer.reset();

    if (writeFailed || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The output file " + quoted (output) + " cannot be written.");

    if (request.savePreset != juce::File())
        if (auto* wraithtone = dynamic_cast<WRTXProcessor*> (processor.get()))
            if (const auto saved = WRTXPresetFile::save (*wraithtone, request.savePreset); ! saved.ok)
                return juce::Result::fail (saved.message);

    return juce::Result::ok();
}
