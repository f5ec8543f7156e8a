#pragma once

#include <array>
#include <cstdint>

namespace orvelworks::update
{

/** The public half of the maker's update-signing key (Ed25519). The secret half never enters this
    repository: the maker signs update lists with it, using wraithtone-sign-manifest, and keeps it.
    A new key pair (`wraithtone-sign-manifest keygen`) means a new constant here, and only builds
    made after that accept lists signed with it. */
inline constexpr std::array<std::uint8_t, 32> updatePublicKey {
    0x1a, 0x50, 0x31, 0x14, 0xf2, 0x2d, 0xa0, 0x13, 0xd1, 0xe1, 0xf3, 0x45, 0x40, 0xa7, 0xdf, 0x2b,
    0x8d, 0x6c, 0xd7, 0x2e, 0xad, 0xbe, 0x66, 0x8d, 0xf0, 0x45, 0xa7, 0x36, 0x6a, 0xe3, 0x80, 0xb2
};

} // namespace orvelworks::update
