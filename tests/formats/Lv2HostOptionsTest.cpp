// The built LV2 binary instantiated through its C entry point, as hosts that size their options
// their own way do: Audacity 3.2 passes the buffer-size options as atom:Int holding 8 bytes.

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace
{
    struct UridMap
    {
        std::vector<std::string> uris;
        LV2_URID_Map feature { this, &UridMap::map };

        static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
        {
            auto& known = static_cast<UridMap*> (handle)->uris;
            for (size_t i = 0; i < known.size(); ++i)
                if (known[i] == uri)
                    return static_cast<LV2_URID> (i + 1);
            known.emplace_back (uri);
            return static_cast<LV2_URID> (known.size());
        }

        LV2_URID operator() (const char* uri) { return map (this, uri); }
    };

    const LV2_Descriptor* builtDescriptor()
    {
        // Never closed: a plug-in's statics and threads may outlive its instances.
        static void* module = dlopen (WRTX_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            return nullptr;
        const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (module, "lv2_descriptor"));
        return entry != nullptr ? entry (0) : nullptr;
    }

    // What a host gives: the URID map, bounded block lengths, and its options as it sizes them.
    struct Host
    {
        UridMap urids;
        std::int64_t longValue = 0;
        std::int32_t intValue = 0;
        float sampleRate = 48000.0f;
        std::vector<LV2_Options_Option> options;
        LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
        LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
        std::array<const LV2_Feature*, 4> features { &mapFeature, &bounded, &optionsFeature, nullptr };

        Host (const char* type, std::uint32_t size, std::int64_t blockLength)
        {
            longValue = blockLength;
            intValue = static_cast<std::int32_t> (blockLength);
            const void* value = size == 8 ? static_cast<const void*> (&longValue) : &intValue;
            for (const auto* key : { LV2_BUF_SIZE__minBlockLength, LV2_BUF_SIZE__maxBlockLength, LV2_BUF_SIZE__nominalBlockLength })
                options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids (key), size, urids (type), value });
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids (LV2_PARAMETERS__sampleRate), 4, urids (LV2_ATOM__Float), &sampleRate });
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
            optionsFeature.data = options.data();
        }
    };

    // Runs an instance for a while and says whether its audio came out finite, with the 2 s of
    // latency it reports at 48 kHz.
    void runBriefly (const LV2_Descriptor& descriptor, LV2_Handle instance, UridMap& urids)
    {
        constexpr int block = 512;
        std::array<std::vector<float>, 4> audio;
        for (auto& channel : audio)
            channel.assign (block, 0.0f);
        LV2_Atom_Sequence in { { sizeof (LV2_Atom_Sequence_Body), urids (LV2_ATOM__Sequence) }, { 0, 0 } };
        alignas (8) std::array<std::uint8_t, 8192> outBytes {};
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (outBytes.data());
        float latency = -1.0f, freeWheeling = 0.0f, enabled = 1.0f;

        for (std::uint32_t port = 0; port < 4; ++port)
            descriptor.connect_port (instance, port, audio[port].data());
        descriptor.connect_port (instance, 4, &in);
        descriptor.connect_port (instance, 5, out);
        descriptor.connect_port (instance, 6, &latency);
        descriptor.connect_port (instance, 7, &freeWheeling);
        descriptor.connect_port (instance, 8, &enabled);

        descriptor.activate (instance);
        for (int b = 0; b < 8; ++b)
        {
            for (int i = 0; i < block; ++i)
                audio[0][static_cast<size_t> (i)] = audio[1][static_cast<size_t> (i)] = 0.3f * std::sin (0.05f * static_cast<float> (b * block + i));
            out->atom = { static_cast<std::uint32_t> (outBytes.size() - sizeof (LV2_Atom)), urids (LV2_ATOM__Chunk) };
            descriptor.run (instance, block);
            for (int ch = 2; ch < 4; ++ch)
                for (const auto sample : audio[static_cast<size_t> (ch)])
                    ASSERT_TRUE (std::isfinite (sample));
        }
        descriptor.deactivate (instance);
        EXPECT_EQ (latency, 96000.0f);
    }
} // namespace

TEST (Lv2HostOptions, AHostSizingItsBlockLengthsItsOwnWayGetsAWorkingInstance)
{
    const auto* descriptor = builtDescriptor();
    ASSERT_NE (descriptor, nullptr) << dlerror();
    EXPECT_STREQ (descriptor->URI, WRTX_LV2_URI);

    struct Case { const char* host; const char* type; std::uint32_t size; };
    const Case cases[] {
        { "as the framework reads them", LV2_ATOM__Int, 4 },
        { "atom:Int holding 8 bytes (Audacity 3.2)", LV2_ATOM__Int, 8 },
        { "atom:Long", LV2_ATOM__Long, 8 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.host);
        Host host (c.type, c.size, 4096);
        const auto instance = descriptor->instantiate (descriptor, 48000.0, WRTX_LV2_BUNDLE, host.features.data());
        ASSERT_NE (instance, nullptr);
        runBriefly (*descriptor, instance, host.urids);
        descriptor->cleanup (instance);
    }
}

TEST (Lv2HostOptions, ABlockLengthThatMakesNoSenseIsStillRefused)
{
    const auto* descriptor = builtDescriptor();
    ASSERT_NE (descriptor, nullptr) << dlerror();

    // Read tolerantly, an 8-byte Int still has to name a block length: nothing, or more than a
    // host could ever hand over, gets no instance (which the framework refuses as it always did,
    // noting it with an assertion in a debug build).
    for (const auto length : { std::int64_t { 0 }, std::int64_t { -512 }, std::int64_t { 1 } << 40 })
    {
        SCOPED_TRACE (length);
        Host host (LV2_ATOM__Int, 8, length);
        EXPECT_EQ (descriptor->instantiate (descriptor, 48000.0, WRTX_LV2_BUNDLE, host.features.data()), nullptr);
    }
}
