#include "formats/lv2/PluginInstance.h"

#include "formats/lv2/BundleUris.h"
#include "plugin/PluginProcessor.h"

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>

#include <algorithm>
#include <cstring>
#include <limits>

// The plug-in's entry point, the processor with its editor (editor/PluginEntry.cpp).
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace wrtx::lv2
{

namespace
{
    std::unique_ptr<WRTXProcessor> makeProcessor (const PortLayout& layout)
    {
        // The processor learns its format from this (and so its latency rule).
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
        std::unique_ptr<juce::AudioProcessor> made (createPluginFilter());
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        std::unique_ptr<WRTXProcessor> processor (dynamic_cast<WRTXProcessor*> (made.get()));
        if (processor != nullptr)
            made.release();
        jassert (processor != nullptr);

        const auto set = layout.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (set);
        buses.outputBuses.add (set);
        [[maybe_unused]] const auto accepted = processor->setBusesLayout (buses);
        jassert (accepted);
        return processor;
    }

    std::uint32_t map (const HostFeatures& features, const char* uri)
    {
        return features.map != nullptr ? features.map->map (features.map->handle, uri) : 0;
    }
} // namespace

PluginInstance::PluginInstance (const PortLayout& portLayout, double rate, const HostFeatures& features)
    : layout (portLayout),
      processor (makeProcessor (portLayout)),
      sampleRate (rate),
      blockLength (std::clamp (features.maxBlockLength.value_or (defaultBlockLength), 1, longestPreparedBlock)),
      urids { map (features, LV2_ATOM__Sequence), map (features, LV2_MIDI__MidiEvent), map (features, LV2_ATOM__String),
              map (features, LV2_ATOM__Int), map (features, BundleUris::stateKey().c_str()), map (features, BundleUris::programKey().c_str()) }
{
    scratch.setSize (layout.channels, blockLength);
    midi.ensureSize (static_cast<size_t> (midiEventsPerPiece) * 16);

    processor->setRateAndBufferSizeDetails (sampleRate, blockLength);
    processor->prepareToPlay (sampleRate, blockLength);
}

PluginInstance::~PluginInstance()
{
    // Hosts let go of an instance on a thread of their own. The processor's timers run on the
    // message thread: it is held still while they go, so that none fires into a processor half gone.
    const juce::MessageManagerLock messageThreadHeld;
    processor->releaseResources();
    processor.reset();
}

void PluginInstance::connect (std::uint32_t port, void* data) noexcept
{
    const auto channels = static_cast<std::uint32_t> (layout.channels);
    if (port < layout.audioOut (0))
        audioIn[port] = static_cast<const float*> (data);
    else if (port < layout.audioOut (0) + channels)
        audioOut[port - layout.audioOut (0)] = static_cast<float*> (data);
    else if (const auto control = layout.controlAt (port); control >= 0)
        controls[static_cast<size_t> (control)] = static_cast<const float*> (data);
    else if (port == layout.enabled())
        controls[ControlPortWatch::enabledPort] = static_cast<const float*> (data);
    else if (port == layout.freeWheeling())
        freeWheeling = static_cast<const float*> (data);
    else if (port == layout.latency())
    {
        // Told at once: Audacity 3.2 connects this port to where it reads the latency from, then
        // connects it again elsewhere before anything runs, and reads what the first place holds.
        latency = static_cast<float*> (data);
        writeLatency();
    }
    else if (port == layout.midiIn())
        midiIn = static_cast<const LV2_Atom_Sequence*> (data);
}

void PluginInstance::activate() noexcept
{
    // Prepared again for the settings the ports hold now (a command line's, a filter chain's), so
    // that the swell for them is there from the first block even where the host runs faster than
    // real time; and from silence, as a host expects after a pause. A host may read the latency
    // before it runs a block: it must be true from here on.
    takeControlPorts();
    processor->prepareToPlay (sampleRate, blockLength);
    writeLatency();
}

void PluginInstance::takeControlPorts() noexcept
{
    watch.look (controls, [this] (int port, float value)
    {
        if (port == ControlPortWatch::enabledPort)
            processor->offerHostValue (PortLayout::bypassParameter, value > 0.5f ? 0.0f : 1.0f);
        else
            processor->offerHostValue (PortLayout::parameterOfControl (port), value);
    });
}

void PluginInstance::writeLatency() noexcept
{
    if (latency != nullptr)
        *latency = static_cast<float> (processor->latencySamplesNow());
}

void PluginInstance::run (std::uint32_t frames) noexcept
{
    takeControlPorts();

    const auto freeWheelingNow = freeWheeling != nullptr && *freeWheeling > 0.5f;
    if (freeWheelingNow != offline)
    {
        offline = freeWheelingNow;
        processor->setNonRealtime (offline);
    }

    // LIVE may have changed with the ports: the host reads the latency that holds for this block.
    writeLatency();

    for (std::uint32_t done = 0; done < frames;)
    {
        const auto length = static_cast<int> (std::min<std::uint32_t> (frames - done, static_cast<std::uint32_t> (blockLength)));
        runPiece (static_cast<int> (done), length);
        done += static_cast<std::uint32_t> (length);
    }
}

void PluginInstance::runPiece (int start, int length) noexcept
{
    for (int ch = 0; ch < layout.channels; ++ch)
    {
        const auto* in = audioIn[static_cast<size_t> (ch)];
        if (in != nullptr)
            scratch.copyFrom (ch, 0, in + start, length);
        else
            scratch.clear (ch, 0, length);
    }

    // A view of the first `length` samples: the processor sees the block as the host cut it.
    juce::AudioBuffer<float> piece (scratch.getArrayOfWritePointers(), layout.channels, length);
    takeMidi (start, length);
    processor->processBlock (piece, midi);

    for (int ch = 0; ch < layout.channels; ++ch)
        if (auto* out = audioOut[static_cast<size_t> (ch)])
            std::copy_n (scratch.getReadPointer (ch), length, out + start);
}

void PluginInstance::takeMidi (int start, int length) noexcept
{
    midi.clear();
    if (midiIn == nullptr || urids.sequence == 0 || midiIn->atom.type != urids.sequence)
        return;

    int taken = 0;
    LV2_ATOM_SEQUENCE_FOREACH (midiIn, event)
    {
        const auto frame = event->time.frames;
        if (frame < start || frame >= start + length || event->body.type != urids.midiEvent)
            continue;
        // MIDI learn listens to controllers: three bytes at most, and no flood beyond what the
        // buffer was made for.
        if (event->body.size == 0 || event->body.size > 3 || ++taken > midiEventsPerPiece)
            continue;
        midi.addEvent (LV2_ATOM_BODY_CONST (&event->body), static_cast<int> (event->body.size), static_cast<int> (frame - start));
    }
}

LV2_State_Status PluginInstance::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (urids.stateKey == 0 || urids.string == 0)
        return LV2_STATE_ERR_NO_FEATURE;

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto text = state.toBase64Encoding();
    return store (handle, urids.stateKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, urids.string,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status PluginInstance::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (urids.stateKey == 0)
        return LV2_STATE_ERR_NO_FEATURE;

    size_t size = 0;
    std::uint32_t type = 0, flags = 0;

    // A factory preset: its number, applied as the host's program.
    if (const auto* program = retrieve (handle, urids.programKey, &size, &type, &flags))
    {
        if (type != urids.integer || size != sizeof (std::int32_t))
            return LV2_STATE_ERR_BAD_TYPE;
        std::int32_t number = 0;
        std::memcpy (&number, program, sizeof (number));
        processor->setCurrentProgram (number);
        watch.reset (controls);
        return LV2_STATE_SUCCESS;
    }

    // A saved session: the processor's own state, which it checks before it believes any of it.
    const auto* data = retrieve (handle, urids.stateKey, &size, &type, &flags);
    if (data == nullptr)
        return LV2_STATE_SUCCESS;  // a preset of port values only: the ports carry it
    if (type != urids.string)
        return LV2_STATE_ERR_BAD_TYPE;

    // The processor's state as the framework's printable encoding: anything but printable ASCII is
    // not ours.
    const auto* text = static_cast<const char*> (data);
    const auto length = strnlen (text, size);
    const auto printable = std::all_of (text, text + length, [] (char c) { return c > ' ' && c < 127; });
    juce::MemoryBlock state;
    if (! printable || length > static_cast<size_t> (std::numeric_limits<int>::max())
        || ! state.fromBase64Encoding (juce::String (text, length)))
        return LV2_STATE_ERR_UNKNOWN;
    processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    watch.reset (controls);
    return LV2_STATE_SUCCESS;
}

} // namespace wrtx::lv2
