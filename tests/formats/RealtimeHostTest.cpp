// The built VST3 and LV2 driven by a host whose audio calls run with RealtimeSanitizer armed: any
// allocation, lock or wait made while the plug-in's code is on the stack ends the run with a report
// and a stack.
//
// This runtime stops at its first report and has no suppressions, so its allocation and lock
// entry points are wrapped here: what the test host does on its own around the call (no frame of
// the plug-in on the stack) is let through, and so is what one of the framework's functions listed
// below does inside the plug-in without any of our code between it and the call. Both are counted
// and printed at the end with the reason. Everything else goes to the sanitizer, which reports it.

#include "tests/formats/BuiltPlugin.h"
#include "tests/realtime/RealtimeScope.h"
#include "tests/support/ToleratedAssertions.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C"
{
    void __rtsan_off();
    void __rtsan_on();
    int ___interceptor_pthread_mutex_lock (pthread_mutex_t*);
    int ___interceptor_pthread_mutex_unlock (pthread_mutex_t*);
    void* ___interceptor_malloc (size_t);
    void* ___interceptor_calloc (size_t, size_t);
    void* ___interceptor_realloc (void*, size_t);
    void ___interceptor_free (void*);
    int ___interceptor_posix_memalign (void**, size_t, size_t);
    void* ___interceptor_aligned_alloc (size_t, size_t);
}

namespace
{
    const auto restartFromThePluginsMessageThread = wrtx::testing::tolerateAssertion (
        "juce_VST3PluginFormat.cpp:3635", "the VST3 wrapper calls restartComponent from its own message thread on Linux");

    struct Listed
    {
        const char* function;  // found within the name the module's symbol table gives
        const char* reason;
        std::atomic<long> seen { 0 };
    };

    Listed listed[] {
        { "juce::JuceVST3Component::process(", "the VST3 wrapper reads the host's event list, which guards every access with a lock" },
        { "juce::JuceVST3Component::processAudio<", "the VST3 wrapper holds the processor's callback lock around processBlock" },
        { "juce::AudioProcessorParameter::", "a parameter's listener list is guarded by a lock of the framework's; the VST3 wrapper sets incoming values through it" },
        { "juce::ClientBufferMapperData<float>::getMappedBuffer(", "the VST3 wrapper copies each bus's channel mapping, a vector, on every call (a framework fault)" },
    };
    Listed hostsOwn { "", "the test host's own work around the call, with no frame of the plug-in on the stack" };

    // The functions of this program and of the loaded plug-in module, by address, read from their
    // symbol tables before anything is armed.
    struct ModuleSymbols
    {
        struct Symbol
        {
            uintptr_t start, end;
            std::string name;
            bool inPlugin;
        };
        std::vector<Symbol> functions;

        const Symbol* find (uintptr_t address) const
        {
            auto it = std::upper_bound (functions.begin(), functions.end(), address, [] (uintptr_t a, const Symbol& s) { return a < s.start; });
            if (it == functions.begin())
                return nullptr;
            --it;
            return address < it->end ? &*it : nullptr;
        }
    };

    ModuleSymbols symbols;
    thread_local bool armed = false;

    juce::File thisProgram() { return juce::File::getSpecialLocation (juce::File::currentExecutableFile); }

    // The main program is the entry without a name.
    uintptr_t loadAddressOf (const juce::File& module)
    {
        if (module == thisProgram())
        {
            uintptr_t base = 0;
            dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
            {
                if (info->dlpi_name == nullptr || *info->dlpi_name == 0)
                {
                    *static_cast<uintptr_t*> (data) = info->dlpi_addr;
                    return 1;
                }
                return 0;
            }, &base);
            return base;
        }

        struct Search
        {
            std::string path;
            uintptr_t base = 0;
        } search { std::filesystem::canonical (module.getFullPathName().toStdString()).string() };

        // Hosts open a module by a path of their own making: compare where it really is.
        dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
        {
            auto& s = *static_cast<Search*> (data);
            std::error_code error;
            if (info->dlpi_name != nullptr && *info->dlpi_name != 0
                && std::filesystem::canonical (info->dlpi_name, error).string() == s.path)
                s.base = info->dlpi_addr;
            return 0;
        }, &search);
        return search.base;
    }

    bool readSymbolsOf (const juce::File& module, bool isPlugin)
    {
        const auto base = loadAddressOf (module);
        if (base == 0 && module != thisProgram())
            return false;

        juce::ChildProcess nm;
        if (! nm.start (juce::StringArray { "nm", "-C", "-S", "--defined-only", module.getFullPathName() }))
            return false;

        const auto before = symbols.functions.size();
        for (const auto& line : juce::StringArray::fromLines (nm.readAllProcessOutput()))
        {
            // address size type name
            auto fields = juce::StringArray::fromTokens (line, " ", {});
            if (fields.size() < 4 || (fields[2] != "t" && fields[2] != "T" && fields[2] != "W"))
                continue;
            const auto start = base + static_cast<uintptr_t> (fields[0].getHexValue64());
            const auto size = static_cast<uintptr_t> (fields[1].getHexValue64());
            fields.removeRange (0, 3);
            symbols.functions.push_back ({ start, start + size, fields.joinIntoString (" ").toStdString(), isPlugin });
        }
        return symbols.functions.size() > before;
    }

    // The framework's code (and the standard library's) rather than ours: the name, up to its
    // argument list, is in one of their namespaces.
    bool isFramework (const std::string& name)
    {
        const auto head = name.substr (0, name.find ('('));
        for (const auto* space : { "juce::", "std::", "__gnu_cxx::", "Steinberg::", "operator new", "operator delete" })
            if (head.find (space) != std::string::npos)
                return true;
        return false;
    }

    // Who is behind this call: the host alone, a listed framework function inside the plug-in with
    // none of our code around it, or nullptr for anything else.
    Listed* answerableFor()
    {
        void* frames[32];
        const auto depth = backtrace (frames, 32);
        bool inPlugin = false;
        Listed* found = nullptr;
        for (int i = 1; i < depth; ++i)
        {
            const auto* symbol = symbols.find (reinterpret_cast<uintptr_t> (frames[i]));
            if (symbol == nullptr)
                continue;  // the C and C++ runtime libraries
            if (! symbol->inPlugin)
            {
                if (inPlugin)
                    break;  // back in the host: the plug-in's frames are over
                continue;   // this hook, and the host on its way in
            }
            inPlugin = true;
            if (! isFramework (symbol->name))
                return nullptr;  // our code
            if (found == nullptr)
                for (auto& entry : listed)
                    if (symbol->name.find (entry.function) != std::string::npos)
                        found = &entry;
        }
        return inPlugin ? found : &hostsOwn;
    }

    thread_local bool inHook = false;

    // Calls `call` past the sanitizer when the host or a listed function is answerable for it,
    // straight into it (a report) otherwise.
    template <typename Call>
    auto throughTheList (Call&& call)
    {
        if (armed && ! inHook)
        {
            inHook = true;
            __rtsan_off();
            auto* answerable = answerableFor();
            if (answerable != nullptr)
            {
                ++answerable->seen;
                auto result = call();
                __rtsan_on();
                inHook = false;
                return result;
            }
            __rtsan_on();
            inHook = false;
        }
        return call();
    }

    // Arms the sanitizer, and the list, for one audio call.
    struct ArmedCall
    {
        wrtx::testing::RealtimeScope scope;
        ArmedCall() { armed = true; }
        ~ArmedCall() { armed = false; }
    };
} // namespace

// The runtime's own entry points are weak symbols: these take their place and hand every call on
// to them, past the sanitizer where the list says so.
extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* m) { return throughTheList ([=] { return ___interceptor_pthread_mutex_lock (m); }); }
    int pthread_mutex_unlock (pthread_mutex_t* m) { return throughTheList ([=] { return ___interceptor_pthread_mutex_unlock (m); }); }
    void* malloc (size_t n) { return throughTheList ([=] { return ___interceptor_malloc (n); }); }
    void* calloc (size_t c, size_t n) { return throughTheList ([=] { return ___interceptor_calloc (c, n); }); }
    void* realloc (void* p, size_t n) { return throughTheList ([=] { return ___interceptor_realloc (p, n); }); }
    void free (void* p) { throughTheList ([=] { ___interceptor_free (p); return 0; }); }
    int posix_memalign (void** p, size_t a, size_t n) { return throughTheList ([=] { return ___interceptor_posix_memalign (p, a, n); }); }
    void* aligned_alloc (size_t a, size_t n) { return throughTheList ([=] { return ___interceptor_aligned_alloc (a, n); }); }
}

namespace
{
    class RealtimeHost : public ::testing::TestWithParam<wrtx::testing::BuiltPlugin>
    {
    protected:
        juce::AudioPluginFormatManager manager;
        std::unique_ptr<juce::AudioPluginInstance> plugin;

        void SetUp() override
        {
            manager.addDefaultFormats();
            juce::PluginDescription description;
            juce::String error;
            plugin = GetParam().load (manager, description, error);
            ASSERT_NE (plugin, nullptr) << error;
            symbols.functions.clear();
            ASSERT_TRUE (readSymbolsOf (thisProgram(), false));
            ASSERT_TRUE (readSymbolsOf (GetParam().moduleFile(), true)) << "no symbols read from " << GetParam().moduleFile().getFullPathName();
            std::sort (symbols.functions.begin(), symbols.functions.end(), [] (const auto& a, const auto& b) { return a.start < b.start; });
            void* warmUp[4];
            backtrace (warmUp, 4);  // its first call loads the unwinder
        }

        void TearDown() override
        {
            std::vector<Listed*> entries { &hostsOwn };
            for (auto& entry : listed)
                entries.push_back (&entry);
            for (auto* entry : entries)
                if (entry->seen > 0)
                    std::printf ("Let through %ld time(s): %s%s (%s)\n", entry->seen.exchange (0), entry->function, *entry->function != 0 ? "... " : "", entry->reason);
        }

        juce::AudioProcessorParameter* parameterNamed (const char* name) const
        {
            for (auto* parameter : plugin->getParameters())
                if (parameter->getName (100) == name)
                    return parameter;
            return nullptr;
        }

        // Blocks of noise, each audio call armed; the host's own work between calls is not. The
        // framework's host sizes its bus arrays on the first call with a new buffer (an
        // allocation of the host's, not the plug-in's), so the first two blocks run unarmed.
        void run (int blocks, int size, int& lastLatencySeen)
        {
            juce::AudioBuffer<float> buffer (GetParam().channels, size);
            juce::MidiBuffer midi;
            juce::Random random (11);
            for (int b = 0; b < blocks; ++b)
            {
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < size; ++i)
                        buffer.setSample (ch, i, 0.2f * (random.nextFloat() - 0.5f));
                if (b < 2)
                {
                    plugin->processBlock (buffer, midi);
                }
                else
                {
                    const ArmedCall armedCall;
                    plugin->processBlock (buffer, midi);
                }
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < size; ++i)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
                lastLatencySeen = plugin->getLatencySamples();
            }
        }
    };
} // namespace

TEST_P (RealtimeHost, TheAudioPathOfTheBinaryNeitherAllocatesNorLocksNorWaits)
{
    plugin->prepareToPlay (48000.0, 512);
    int latency = 0;
    run (40, 512, latency);

    // Settings moved between blocks reach the plug-in inside its audio calls: a new swell shape,
    // another type, the hall, LIVE on and off (a latency change to report) and bypass.
    const std::pair<const char*, float> moves[] { { "Haunt", 0.2f }, { "Type", 1.0f }, { "Space", 0.9f }, { "Whisper", 0.8f },
                                                  { "Live", 1.0f }, { "Drift", 0.1f }, { "Live", 0.0f }, { "Bypass", 1.0f },
                                                  { "Bypass", 0.0f }, { "Mix", 0.4f } };
    for (const auto& [name, value] : moves)
    {
        SCOPED_TRACE (name);
        auto* parameter = parameterNamed (name);
        ASSERT_NE (parameter, nullptr);
        parameter->setValueNotifyingHost (value);
        run (12, 512, latency);
        if (HasFatalFailure())
            return;
    }

    // Blocks shorter than prepared, and a single sample.
    run (20, 100, latency);
    run (20, 1, latency);

    // Nothing reported is worth something only if the hook was in place: an allocation made while
    // armed must pass through it, and the binary's own code must be known as the plug-in's.
    const auto seenBefore = hostsOwn.seen.load();
    {
        const ArmedCall armedCall;
        std::free (std::malloc (16));
    }
    EXPECT_GT (hostsOwn.seen.load(), seenBefore) << "an allocation made while armed did not pass through the hook";
    void* module = dlopen (GetParam().moduleFile().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE (module, nullptr);
    const auto* entry = symbols.find (reinterpret_cast<uintptr_t> (dlsym (module, juce::String (GetParam().formatName) == "VST3" ? "GetPluginFactory" : "lv2_descriptor")));
    dlclose (module);
    ASSERT_NE (entry, nullptr) << "the binary's entry point is not among the functions read";
    EXPECT_TRUE (entry->inPlugin);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Built, RealtimeHost, ::testing::ValuesIn (wrtx::testing::builtFormats),
                          [] (const auto& test) { return test.param.label(); });
