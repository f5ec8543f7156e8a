#pragma once

#include "dsp/airwindows/Effect.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvelworks::airwindows
{

/** Who an effect belongs to: its random sequence is seeded from this and the effect's name. */
struct SeedKey
{
    std::string product;
    std::string slot;
};

using Factory = std::function<std::unique_ptr<Effect> (uint64_t seed)>;

/** Adds or replaces the factory of a name; true. */
bool registerEffect (const char* name, Factory factory);

/** A new effect of that name with its own seeded generator, or empty for an unknown name. */
std::unique_ptr<Effect> create (const std::string& name, const SeedKey& key);

/** The registered names, sorted. */
std::vector<std::string> available();

/** 64-bit FNV-1a over product, a zero byte, slot, a zero byte and the name. */
uint64_t seedFor (std::string_view name, const SeedKey& key) noexcept;

namespace detail
{
    void registerAll();
}

} // namespace orvelworks::airwindows
