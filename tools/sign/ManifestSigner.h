#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

/** The maker's side of the update list: Ed25519 key pairs and signed manifests in the format the
    plug-in opens ("orvel-update-manifest/1", the payload and the signature over the format, a line
    feed and the payload, both in standard base64). */
class ManifestSigner
{
public:
    using PublicKey = std::array<std::uint8_t, 32>;
    using SecretKey = std::array<std::uint8_t, 64>;

    struct KeyPair
    {
        PublicKey publicKey {};
        SecretKey secretKey {};
    };

    static KeyPair makeKeyPair();

    /** The same pair every time for the same 32-byte seed: for tests and fuzzing only. */
    static KeyPair keyPairFromSeed (const std::array<std::uint8_t, 32>& seed);

    /** The manifest JSON for the payload's bytes. */
    static juce::String sign (const juce::MemoryBlock& payload, const SecretKey& secretKey);

    /** A secret key file (the key in 128 hex digits); false with `error` set when it cannot be
        read, is not a key, or can be read by anyone but its owner. */
    static bool readSecretKey (const juce::File& file, SecretKey& key, juce::String& error);

    /** Writes a new secret key file readable by its owner only; false with `error` set when the
        file exists already or cannot be written. */
    static bool writeSecretKey (const juce::File& file, const SecretKey& key, juce::String& error);

    static PublicKey publicKeyOf (const SecretKey& key);

    /** The public key as the plug-in's constant is written: "{ 0x12, 0x34, ... }". */
    static juce::String asCppArray (const PublicKey& key);
};
