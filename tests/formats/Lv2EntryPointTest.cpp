// The built LV2 binary through its C entry points, as hosts call it: with every way of giving (or
// not giving) features and options that real hosts have, ports left unconnected, values out of
// range, and sessions restored over ports that still hold their defaults.

#include "formats/lv2/PortLayout.h"
#include "tests/formats/UridMap.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using wrtx::lv2::PortLayout;
    using wrtx::testing::UridMap;

    const LV2_Descriptor* builtDescriptor (uint32_t index)
    {
        // Never closed: a plug-in's statics and threads may outlive its instances.
        static void* module = dlopen (WRTX_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            return nullptr;
        const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (module, "lv2_descriptor"));
        return entry != nullptr ? entry (index) : nullptr;
    }

    // What a host gives at instantiation: nothing at all (lv2apply), the URID map alone, or the map
    // with block-length options sized its own way.
    struct Features
    {
        UridMap urids;
        std::int64_t longValue = 0;
        std::int32_t intValue = 0;
        float sampleRate = 48000.0f;
        std::vector<LV2_Options_Option> options;
        LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
        LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
        std::vector<const LV2_Feature*> list;

        static std::unique_ptr<Features> none() { auto f = std::make_unique<Features>(); f->list = { nullptr }; return f; }
        static std::unique_ptr<Features> mapOnly() { auto f = std::make_unique<Features>(); f->list = { &f->mapFeature, nullptr }; return f; }

        static std::unique_ptr<Features> blockLengths (const char* type, std::uint32_t size, std::int64_t blockLength)
        {
            auto f = std::make_unique<Features>();
            f->longValue = blockLength;
            f->intValue = static_cast<std::int32_t> (blockLength);
            const void* value = size == 8 ? static_cast<const void*> (&f->longValue) : &f->intValue;
            for (const auto* key : { LV2_BUF_SIZE__minBlockLength, LV2_BUF_SIZE__maxBlockLength, LV2_BUF_SIZE__nominalBlockLength })
                f->options.push_back ({ LV2_OPTIONS_INSTANCE, 0, f->urids (key), size, f->urids (type), value });
            f->options.push_back ({ LV2_OPTIONS_INSTANCE, 0, f->urids (LV2_PARAMETERS__sampleRate), 4, f->urids (LV2_ATOM__Float), &f->sampleRate });
            f->options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
            f->optionsFeature.data = f->options.data();
            f->list = { &f->mapFeature, &f->bounded, &f->optionsFeature, nullptr };
            return f;
        }
    };

    // A state kept as the host would keep it: keys to values, with their types.
    struct SavedState
    {
        struct Value
        {
            std::vector<char> data;
            std::uint32_t type;
        };
        std::map<std::uint32_t, Value> values;

        static LV2_State_Status store (LV2_State_Handle handle, std::uint32_t key, const void* value, size_t size, std::uint32_t type, std::uint32_t)
        {
            const auto* bytes = static_cast<const char*> (value);
            static_cast<SavedState*> (handle)->values[key] = { std::vector<char> (bytes, bytes + size), type };
            return LV2_STATE_SUCCESS;
        }

        static const void* retrieve (LV2_State_Handle handle, std::uint32_t key, size_t* size, std::uint32_t* type, std::uint32_t* flags)
        {
            auto& values = static_cast<SavedState*> (handle)->values;
            const auto found = values.find (key);
            if (found == values.end())
                return nullptr;
            *size = found->second.data.size();
            *type = found->second.type;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return found->second.data.data();
        }
    };

    // One instance of one of the two plug-ins with the host's side of its ports.
    struct Instance
    {
        const LV2_Descriptor& descriptor;
        const PortLayout layout;
        std::unique_ptr<Features> features;
        LV2_Handle handle = nullptr;

        std::vector<std::vector<float>> in, out;
        std::array<float, PortLayout::controlCount> controls {};
        float enabled = 1.0f, freeWheeling = 0.0f, latency = -1.0f;
        alignas (8) std::array<std::uint8_t, 4096> midi {};

        Instance (int channels, std::unique_ptr<Features> given, double rate = 48000.0)
            : descriptor (*builtDescriptor (channels == 1 ? 1 : 0)), layout { channels }, features (std::move (given))
        {
            for (int c = 0; c < PortLayout::controlCount; ++c)
                controls[static_cast<size_t> (c)] = wrtx::parameters::table[static_cast<size_t> (PortLayout::parameterOfControl (c))].defaultValue;
            in.assign (static_cast<size_t> (channels), {});
            out.assign (static_cast<size_t> (channels), {});
            handle = descriptor.instantiate (&descriptor, rate, WRTX_LV2_BUNDLE, features->list.data());
        }

        ~Instance()
        {
            if (handle != nullptr)
                descriptor.cleanup (handle);
        }

        float& control (const char* id) { return controls[static_cast<size_t> (controlOf (id))]; }

        static int controlOf (const char* id)
        {
            const auto row = wrtx::parameters::indexOf (id);
            return row < PortLayout::bypassParameter ? row : row - 1;
        }

        // Connects the audio ports and, unless told otherwise, every other port, the way a full
        // host does; a filter chain leaves all but the audio and the parameters unconnected.
        void connect (bool hostPorts = true, bool parameterPorts = true)
        {
            for (int ch = 0; ch < layout.channels; ++ch)
            {
                descriptor.connect_port (handle, layout.audioIn (ch), nullptr);
                descriptor.connect_port (handle, layout.audioOut (ch), nullptr);
            }
            for (int c = 0; c < PortLayout::controlCount; ++c)
                descriptor.connect_port (handle, layout.control (c), parameterPorts ? &controls[static_cast<size_t> (c)] : nullptr);
            descriptor.connect_port (handle, layout.enabled(), hostPorts ? &enabled : nullptr);
            descriptor.connect_port (handle, layout.freeWheeling(), hostPorts ? &freeWheeling : nullptr);
            descriptor.connect_port (handle, layout.latency(), hostPorts ? &latency : nullptr);
            descriptor.connect_port (handle, layout.midiIn(), hostPorts ? midi.data() : nullptr);
            clearMidi();
        }

        void clearMidi()
        {
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (midi.data());
            sequence->atom = { sizeof (LV2_Atom_Sequence_Body), features->urids (LV2_ATOM__Sequence) };
            sequence->body = { 0, 0 };
        }

        // Runs the input through in blocks of `block`, the audio ports connected for each block as a
        // host with buffers of its own does; returns the output, channel by channel.
        std::vector<std::vector<float>> process (const std::vector<std::vector<float>>& input, int block)
        {
            std::vector<std::vector<float>> result (input.size());
            const auto length = input.front().size();
            for (size_t start = 0; start < length; start += static_cast<size_t> (block))
            {
                const auto n = std::min (static_cast<size_t> (block), length - start);
                for (size_t ch = 0; ch < input.size(); ++ch)
                {
                    in[ch].assign (input[ch].begin() + static_cast<long> (start), input[ch].begin() + static_cast<long> (start + n));
                    out[ch].assign (n, 0.0f);
                    descriptor.connect_port (handle, layout.audioIn (static_cast<int> (ch)), in[ch].data());
                    descriptor.connect_port (handle, layout.audioOut (static_cast<int> (ch)), out[ch].data());
                }
                descriptor.run (handle, static_cast<uint32_t> (n));
                for (size_t ch = 0; ch < input.size(); ++ch)
                    result[ch].insert (result[ch].end(), out[ch].begin(), out[ch].end());
            }
            return result;
        }

        const LV2_State_Interface* state() const
        {
            return static_cast<const LV2_State_Interface*> (descriptor.extension_data (LV2_STATE__interface));
        }

        // The processor's saved state, as XML, through the state interface.
        std::unique_ptr<juce::XmlElement> savedXml()
        {
            SavedState saved;
            if (state()->save (handle, SavedState::store, &saved, 0, nullptr) != LV2_STATE_SUCCESS || saved.values.size() != 1)
                return nullptr;
            const auto& text = saved.values.begin()->second.data;
            juce::MemoryBlock blob;
            if (! blob.fromBase64Encoding (juce::String::fromUTF8 (text.data(), static_cast<int> (strnlen (text.data(), text.size())))))
                return nullptr;
            // The framework's binary wrapper: a magic number, the text's length, then the text.
            if (blob.getSize() < 8)
                return nullptr;
            std::uint32_t length = 0;
            std::memcpy (&length, static_cast<const char*> (blob.getData()) + 4, sizeof (length));
            if (length > blob.getSize() - 8)
                return nullptr;
            return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, static_cast<int> (length)));
        }
    };

    // The plain value a saved state holds for a parameter.
    float savedValue (const juce::XmlElement& state, const char* id)
    {
        for (auto* param : state.getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                return static_cast<float> (param->getDoubleAttribute ("value"));
        return std::numeric_limits<float>::quiet_NaN();
    }

    std::vector<std::vector<float>> impulses (int channels, size_t length, size_t at)
    {
        std::vector<std::vector<float>> signal (static_cast<size_t> (channels), std::vector<float> (length, 0.0f));
        for (auto& channel : signal)
            channel[at] = 0.5f;
        return signal;
    }

    std::vector<std::vector<float>> noise (int channels, size_t length)
    {
        juce::Random random (5);
        std::vector<std::vector<float>> signal (static_cast<size_t> (channels), std::vector<float> (length));
        for (auto& channel : signal)
            for (auto& sample : channel)
                sample = 0.3f * (random.nextFloat() - 0.5f);
        return signal;
    }

    bool allFinite (const std::vector<std::vector<float>>& signal)
    {
        for (const auto& channel : signal)
            for (const auto sample : channel)
                if (! std::isfinite (sample))
                    return false;
        return true;
    }

    // Where each channel's first sample above half the impulse comes out, -1 for none.
    std::vector<int> arrivals (const std::vector<std::vector<float>>& signal)
    {
        std::vector<int> found;
        for (const auto& channel : signal)
        {
            int at = -1;
            for (size_t i = 0; i < channel.size() && at < 0; ++i)
                if (std::abs (channel[i]) > 0.25f)
                    at = static_cast<int> (i);
            found.push_back (at);
        }
        return found;
    }
} // namespace

TEST (Lv2EntryPoint, TheBundleHasTheStereoPlugInUnderItsUriAndAMonoOneBeside)
{
    ASSERT_NE (builtDescriptor (0), nullptr) << dlerror();
    EXPECT_STREQ (builtDescriptor (0)->URI, WRTX_LV2_URI);
    ASSERT_NE (builtDescriptor (1), nullptr);
    EXPECT_STREQ (builtDescriptor (1)->URI, WRTX_LV2_MONO_URI);
    EXPECT_EQ (builtDescriptor (2), nullptr);
}

TEST (Lv2EntryPoint, EveryHostGetsAWorkingInstanceWhateverFeaturesAndOptionsItGives)
{
    struct Case
    {
        const char* host;
        std::unique_ptr<Features> (*make)();
    };
    const Case cases[] {
        { "no features at all (lv2apply)", Features::none },
        { "the URID map alone", Features::mapOnly },
        { "block lengths as the framework reads them", [] { return Features::blockLengths (LV2_ATOM__Int, 4, 4096); } },
        { "block lengths as atom:Int holding 8 bytes (Audacity 3.2)", [] { return Features::blockLengths (LV2_ATOM__Int, 8, 4096); } },
        { "block lengths as atom:Long", [] { return Features::blockLengths (LV2_ATOM__Long, 8, 256); } },
        // A length that makes no sense is left out: the instance runs in blocks of its own.
        { "a block length of nothing", [] { return Features::blockLengths (LV2_ATOM__Int, 8, 0); } },
        { "a negative block length", [] { return Features::blockLengths (LV2_ATOM__Long, 8, -512); } },
        { "a block length no host could hand over", [] { return Features::blockLengths (LV2_ATOM__Long, 8, std::int64_t { 1 } << 40); } },
    };
    for (const auto channels : { 2, 1 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.host) + (channels == 1 ? ", mono" : ", stereo"));
            Instance plugin (channels, c.make());
            ASSERT_NE (plugin.handle, nullptr);
            plugin.connect();
            plugin.control ("mix") = 0.0f;  // the dry path: the impulse comes out as it went in
            plugin.descriptor.activate (plugin.handle);

            // The latency is there before the first block (Audacity reads it then), and the dry
            // impulse comes out exactly that late, also in blocks longer than any announced.
            EXPECT_EQ (plugin.latency, 96000.0f);
            const auto output = plugin.process (impulses (channels, 100000, 700), 5000);
            EXPECT_EQ (arrivals (output), std::vector<int> (static_cast<size_t> (channels), 96700));
            plugin.descriptor.deactivate (plugin.handle);
        }
}

TEST (Lv2EntryPoint, TheLatencyPortHoldsTheLatencyFromTheMomentItIsConnected)
{
    // Audacity 3.2 connects the port to the place it reads the latency from, then connects it
    // somewhere else before it activates or runs anything.
    Instance plugin (1, Features::mapOnly());
    ASSERT_NE (plugin.handle, nullptr);
    float readFrom = -1.0f, connectedLater = -1.0f;
    plugin.descriptor.connect_port (plugin.handle, plugin.layout.latency(), &readFrom);
    plugin.descriptor.connect_port (plugin.handle, plugin.layout.latency(), &connectedLater);
    EXPECT_EQ (readFrom, 96000.0f);
    EXPECT_EQ (connectedLater, 96000.0f);
}

TEST (Lv2EntryPoint, OnlyTheAudioPortsNeedConnecting)
{
    // A filter chain connects no atom port and no host port; a careless host leaves even the
    // parameters or an input unconnected. Nothing may crash, and the sound still comes.
    for (const auto parameterPorts : { true, false })
    {
        SCOPED_TRACE (parameterPorts ? "parameters connected" : "nothing but audio");
        Instance plugin (1, Features::mapOnly());
        ASSERT_NE (plugin.handle, nullptr);
        plugin.connect (false, parameterPorts);
        plugin.descriptor.activate (plugin.handle);
        // Three seconds: the ghost comes up to two seconds late, the swell one second ahead of it.
        const auto output = plugin.process (noise (1, 3 * 48000), 512);
        EXPECT_TRUE (allFinite (output));

        float energy = 0.0f;
        for (const auto sample : output[0])
            energy += sample * sample;
        EXPECT_GT (energy, 0.0f) << "no sound";
    }

    Instance plugin (2, Features::mapOnly());
    plugin.connect (false);
    plugin.descriptor.connect_port (plugin.handle, plugin.layout.audioIn (1), nullptr);
    std::vector<float> left (512, 0.1f), outL (512), outR (512);
    plugin.descriptor.connect_port (plugin.handle, plugin.layout.audioIn (0), left.data());
    plugin.descriptor.connect_port (plugin.handle, plugin.layout.audioOut (0), outL.data());
    plugin.descriptor.connect_port (plugin.handle, plugin.layout.audioOut (1), outR.data());
    plugin.descriptor.activate (plugin.handle);
    for (int b = 0; b < 20; ++b)
        plugin.descriptor.run (plugin.handle, 512);
    EXPECT_TRUE (allFinite ({ outL, outR }));
}

TEST (Lv2EntryPoint, AChangedPortIsHeardInTheBlockItChangesAndLiveAndEnabledWorkAsTheirDesignationsSay)
{
    Instance plugin (2, Features::blockLengths (LV2_ATOM__Int, 4, 512));
    plugin.connect();
    plugin.descriptor.activate (plugin.handle);
    plugin.process (noise (2, 4096), 512);

    // MIX to 0 in the middle of a run: the dry path from that block on.
    plugin.control ("mix") = 0.0f;
    auto output = plugin.process (impulses (2, 100000, 30), 512);
    EXPECT_EQ (arrivals (output), (std::vector<int> { 96030, 96030 }));

    // Bypassed through the enabled port: the same timing, the same latency.
    plugin.control ("mix") = 1.0f;
    plugin.enabled = 0.0f;
    output = plugin.process (impulses (2, 100000, 30), 512);
    EXPECT_EQ (plugin.latency, 96000.0f);
    EXPECT_EQ (arrivals (output), (std::vector<int> { 96030, 96030 }));

    // LIVE: the latency port tells 0 at the start of the very block.
    plugin.enabled = 1.0f;
    plugin.control ("live") = 1.0f;
    plugin.process (noise (2, 1), 1);
    EXPECT_EQ (plugin.latency, 0.0f);

    // Set before activation, LIVE is what the latency says from activation on.
    Instance live (1, Features::none());
    live.connect();
    live.control ("live") = 1.0f;
    live.descriptor.activate (live.handle);
    EXPECT_EQ (live.latency, 0.0f);
}

TEST (Lv2EntryPoint, WhatAHostWritesNeverReachesTheSoundAsNotANumberOrOutOfRange)
{
    Instance plugin (2, Features::mapOnly());
    plugin.connect();
    plugin.control ("haunt") = 7.0f;
    plugin.control ("input") = -1000.0f;
    plugin.control ("space") = std::numeric_limits<float>::quiet_NaN();
    plugin.control ("type") = std::numeric_limits<float>::infinity();
    plugin.descriptor.activate (plugin.handle);
    EXPECT_TRUE (allFinite (plugin.process (noise (2, 48000), 512)));

    const auto state = plugin.savedXml();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (savedValue (*state, "haunt"), 1.0f);
    EXPECT_EQ (savedValue (*state, "input"), -24.0f);
    EXPECT_EQ (savedValue (*state, "space"), 0.5f);  // passed over: still the default
    EXPECT_EQ (savedValue (*state, "type"), 3.0f);
}

TEST (Lv2EntryPoint, APortTheHostNeverMovedDoesNotUndoARestoredSession)
{
    // A session: MIX at 0 and HAUNT at 0.3, set through the ports, saved.
    SavedState session;
    {
        Instance plugin (2, Features::mapOnly());
        plugin.connect();
        plugin.control ("mix") = 0.0f;
        plugin.control ("haunt") = 0.3f;
        plugin.descriptor.activate (plugin.handle);
        plugin.process (noise (2, 1024), 512);
        ASSERT_EQ (plugin.state()->save (plugin.handle, SavedState::store, &session, 0, nullptr), LV2_STATE_SUCCESS);
    }

    // Reopened by a host whose ports still hold their defaults: the session's values stay.
    Instance plugin (2, Features::mapOnly());
    plugin.connect();
    ASSERT_EQ (plugin.state()->restore (plugin.handle, SavedState::retrieve, &session, 0, nullptr), LV2_STATE_SUCCESS);
    plugin.descriptor.activate (plugin.handle);
    auto output = plugin.process (impulses (2, 100000, 10), 512);
    EXPECT_EQ (arrivals (output), (std::vector<int> { 96010, 96010 })) << "MIX came back from the session";
    auto state = plugin.savedXml();
    ASSERT_NE (state, nullptr);
    EXPECT_FLOAT_EQ (savedValue (*state, "haunt"), 0.3f);

    // A port the host does move afterwards is news again.
    plugin.control ("haunt") = 0.8f;
    plugin.process (noise (2, 512), 512);
    state = plugin.savedXml();
    ASSERT_NE (state, nullptr);
    EXPECT_FLOAT_EQ (savedValue (*state, "haunt"), 0.8f);
    EXPECT_EQ (savedValue (*state, "mix"), 0.0f);

    // A session restored into an instance that is not yet connected: the ports' first values are
    // taken as they come, not as news.
    Instance unconnected (2, Features::mapOnly());
    ASSERT_EQ (unconnected.state()->restore (unconnected.handle, SavedState::retrieve, &session, 0, nullptr), LV2_STATE_SUCCESS);
    unconnected.connect();
    unconnected.descriptor.activate (unconnected.handle);
    output = unconnected.process (impulses (2, 100000, 10), 512);
    EXPECT_EQ (arrivals (output), (std::vector<int> { 96010, 96010 }));
}

TEST (Lv2EntryPoint, AFactoryPresetsNumberAppliesItAsTheProgramAndForeignStateChangesNothing)
{
    Instance plugin (1, Features::mapOnly());
    plugin.connect();
    plugin.descriptor.activate (plugin.handle);
    auto& urids = plugin.features->urids;

    SavedState preset;
    const std::int32_t banshee = 8;
    SavedState::store (&preset, urids (WRTX_LV2_URI ":Program"), &banshee, sizeof (banshee), urids (LV2_ATOM__Int), 0);
    ASSERT_EQ (plugin.state()->restore (plugin.handle, SavedState::retrieve, &preset, 0, nullptr), LV2_STATE_SUCCESS);
    auto state = plugin.savedXml();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("program"), 8);
    EXPECT_EQ (savedValue (*state, "type"), 1.0f);

    // Garbage where the state should be, and the right key with the wrong type: nothing changes
    // (the wrong type is refused as such).
    for (const auto& [text, type] : { std::pair<std::string, const char*> { "12.garbage \xff\xfe", LV2_ATOM__String },
                                      std::pair<std::string, const char*> { "123", LV2_ATOM__Int } })
    {
        SavedState foreign;
        SavedState::store (&foreign, urids (WRTX_LV2_URI ":StateString"), text.c_str(), text.size() + 1, urids (type), 0);
        const auto status = plugin.state()->restore (plugin.handle, SavedState::retrieve, &foreign, 0, nullptr);
        if (std::string (type) == LV2_ATOM__Int)
        {
            EXPECT_EQ (status, LV2_STATE_ERR_BAD_TYPE);
        }
    }
    state = plugin.savedXml();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (savedValue (*state, "type"), 1.0f);

    // A host without the URID map: no state, and the plug-in still runs.
    Instance bare (1, Features::none());
    bare.connect();
    bare.descriptor.activate (bare.handle);
    SavedState nothing;
    EXPECT_NE (bare.state()->save (bare.handle, SavedState::store, &nothing, 0, nullptr), LV2_STATE_SUCCESS);
    EXPECT_TRUE (allFinite (bare.process (noise (1, 2048), 512)));
}

TEST (Lv2EntryPoint, MidiOfEverySortComesInWithoutHarm)
{
    Instance plugin (2, Features::mapOnly());
    plugin.connect();
    plugin.descriptor.activate (plugin.handle);

    // Controllers, a long system-exclusive message, events past the block's end and out of order.
    auto& urids = plugin.features->urids;
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (plugin.midi.data());
    const auto add = [&] (std::int64_t frame, std::vector<std::uint8_t> bytes)
    {
        auto* end = reinterpret_cast<std::uint8_t*> (sequence) + sizeof (LV2_Atom) + lv2_atom_pad_size (sequence->atom.size);
        auto* event = reinterpret_cast<LV2_Atom_Event*> (end);
        event->time.frames = frame;
        event->body = { static_cast<std::uint32_t> (bytes.size()), urids (LV2_MIDI__MidiEvent) };
        std::memcpy (event + 1, bytes.data(), bytes.size());
        sequence->atom.size += static_cast<std::uint32_t> (sizeof (LV2_Atom_Event) + lv2_atom_pad_size (static_cast<std::uint32_t> (bytes.size())));
    };
    add (0, { 0xB0, 1, 64 });
    add (100, std::vector<std::uint8_t> (200, 0x7F));
    add (50, { 0xB0, 7, 127 });
    add (100000, { 0xB0, 2, 3 });
    for (int b = 0; b < 8; ++b)
        EXPECT_TRUE (allFinite (plugin.process (noise (2, 512), 512)));
}
