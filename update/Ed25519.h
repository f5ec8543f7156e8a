#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvelworks::update
{

/** The RFC 8032 Ed25519 signature check (libsodium's detached verification): whether the 64-byte
    signature over the message verifies against the 32-byte public key. */
bool ed25519Check (const std::uint8_t* signature, const std::array<std::uint8_t, 32>& publicKey,
                   const std::uint8_t* message, std::size_t length);

} // namespace orvelworks::update
