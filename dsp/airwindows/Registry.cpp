/*
 * Keeps a map from names to factories behind a mutex, filled once by registerAll before the first
 * lookup or listing. create copies a factory out under the lock and calls it with a seed hashed
 * from the key and the name.
 */
#include "dsp/airwindows/Registry.h"

#include <map>
#include <mutex>

namespace orvelworks::airwindows
{

void register_GlitchShifter();
void register_RingModulator();

namespace
{
    struct Registry
    {
        std::mutex mutex;
        std::map<std::string, Factory> factories;
    };

    Registry& registry()
    {
        // A function-local static is built on its first call, so every registration reaches the
        // same map.
        static Registry instance;
        return instance;
    }

    void ensureFilled()
    {
        static std::once_flag filled;
        std::call_once (filled, detail::registerAll);
    }
} // namespace

void detail::registerAll()
{
    register_GlitchShifter();
    register_RingModulator();
}

bool registerEffect (const char* name, Factory factory)
{
    auto& r = registry();
    const std::lock_guard lock (r.mutex);
    r.factories[name] = std::move (factory);
    return true;
}

std::unique_ptr<Effect> create (const std::string& name, const SeedKey& key)
{
    ensureFilled();

    Factory factory;
    {
        auto& r = registry();
        const std::lock_guard lock (r.mutex);
        const auto found = r.factories.find (name);
        if (found == r.factories.end())
            return {};
        factory = found->second;
    }

    // The factory runs after the lock is released, so it may itself use the registry.
    return factory (seedFor (name, key));
}

std::vector<std::string> available()
{
    ensureFilled();

    auto& r = registry();
    const std::lock_guard lock (r.mutex);
    std::vector<std::string> names;
    for (const auto& entry : r.factories)
        names.push_back (entry.first);
    return names;
}

uint64_t seedFor (std::string_view name, const SeedKey& key) noexcept
{
    uint64_t hash = 0xcbf29ce484222325ull;
    auto add = [&hash] (std::string_view bytes)
    {
        for (const auto byte : bytes)
            hash = (hash ^ static_cast<uint8_t> (byte)) * 0x100000001b3ull;
    };

    add (key.product);
    // Zero bytes between the fields give product "ab" with slot "c" a different hash from product
    // "a" with slot "bc".
    add (std::string_view ("\0", 1));
    add (key.slot);
    add (std::string_view ("\0", 1));
    add (name);
    return hash;
}

} // namespace orvelworks::airwindows
