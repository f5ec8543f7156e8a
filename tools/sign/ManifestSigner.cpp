/*
 * Makes Ed25519 key pairs with libsodium, signs a payload into a JSON manifest, and reads and
 * writes secret-key files as 128 hex digits. The signed message is the format name, a line feed
 * and then the payload, so a signature is bound to this format; the JSON carries the format, with
 * the payload and the signature in base64. Every function that calls libsodium runs initialise()
 * first, which throws std::runtime_error when the library cannot start. Key files are created for
 * their owner only, and a file that grants any permission to group or others is refused.
 */
#include "tools/sign/ManifestSigner.h"

#include <sodium.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Used both as the signed prefix and as the manifest's "format" field, so changing it changes
    // every signature.
    constexpr const char* format = "orvel-update-manifest/1";

    void initialise()
    {
        // sodium_init() returns 0 the first time and 1 once the library is already set up, so
        // calling it before each operation is harmless; only a negative result is an error.
        if (sodium_init() < 0)
            throw std::runtime_error ("libsodium could not be initialised");
    }
}

ManifestSigner::KeyPair ManifestSigner::makeKeyPair()
{
    initialise();
    KeyPair pair;
    crypto_sign_keypair (pair.publicKey.data(), pair.secretKey.data());
    return pair;
}

ManifestSigner::KeyPair ManifestSigner::keyPairFromSeed (const std::array<std::uint8_t, 32>& seed)
{
    initialise();
    KeyPair pair;
    // Deterministic: the same 32-byte seed always gives the same pair.
    crypto_sign_seed_keypair (pair.publicKey.data(), pair.secretKey.data(), seed.data());
    return pair;
}

juce::String ManifestSigner::sign (const juce::MemoryBlock& payload, const SecretKey& secretKey)
{
    initialise();
    juce::MemoryBlock message;
    message.append (format, std::strlen (format));
    message.append ("\n", 1);
    message.append (payload.getData(), payload.getSize());

    std::array<std::uint8_t, crypto_sign_BYTES> signature {};
    // A detached signature of crypto_sign_BYTES (64) bytes; the null length pointer is allowed
    // because that length is fixed.
    crypto_sign_detached (signature.data(), nullptr, static_cast<const unsigned char*> (message.getData()),
                          static_cast<unsigned long long> (message.getSize()), secretKey.data());

    auto* manifest = new juce::DynamicObject();
    manifest->setProperty ("format", format);
    manifest->setProperty ("payload", juce::Base64::toBase64 (payload.getData(), payload.getSize()));
    manifest->setProperty ("signature", juce::Base64::toBase64 (signature.data(), signature.size()));
    // juce::var takes over the DynamicObject through its reference count; false asks for the JSON
    // on a single line, which is then ended with a line feed.
    return juce::JSON::toString (juce::var (manifest), false) + "\n";
}

bool ManifestSigner::readSecretKey (const juce::File& file, SecretKey& key, juce::String& error)
{
    struct stat status {};
    // stat() supplies the permission bits, and existsAsFile() also turns away a directory at that
    // path.
    if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0 || ! file.existsAsFile())
    {
        error = "there is no secret key file " + file.getFullPathName();
        return false;
    }
    // Any group or other permission at all, even execute alone, makes the file refused.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    {
        error = file.getFullPathName() + " can be read by others than its owner: make it private (chmod 600) before signing with it";
        return false;
    }

    const auto text = file.loadFileAsString().trim();
    juce::MemoryBlock bytes;
    bytes.loadFromHexString (text);
    // 128 hex digits decode to 64 bytes, the size of a libsodium Ed25519 secret key; the text and
    // the decoded size are both checked, so they must agree.
    if (text.length() != 128 || ! text.containsOnly ("0123456789abcdefABCDEF") || bytes.getSize() != key.size())
    {
        error = file.getFullPathName() + " is not a secret key (128 hex digits)";
        return false;
    }
    std::memcpy (key.data(), bytes.getData(), key.size());
    return true;
}

bool ManifestSigner::writeSecretKey (const juce::File& file, const SecretKey& key, juce::String& error)
{
    // An existing path of any kind stops the write before anything is opened, and O_EXCL below
    // also refuses a file that appears in between.
    if (file.exists())
    {
        error = file.getFullPathName() + " exists already: a key is never overwritten";
        return false;
    }
    // 64 bytes give 128 hex digits with no separator, plus a line feed, so 129 bytes are written.
    const auto text = juce::String::toHexString (key.data(), static_cast<int> (key.size()), 0) + "\n";
    // Created private, then written: the key is never readable by others, not even for a moment.
    const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (descriptor < 0)
    {
        error = "could not create " + file.getFullPathName();
        return false;
    }
    const auto length = static_cast<ssize_t> (text.getNumBytesAsUTF8());
    const auto written = ::write (descriptor, text.toRawUTF8(), static_cast<size_t> (length));
    ::close (descriptor);
    // A write of fewer bytes than the text holds counts as a failure.
    if (written != length)
    {
        error = "could not write " + file.getFullPathName();
        return false;
    }
    return true;
}

ManifestSigner::PublicKey ManifestSigner::publicKeyOf (const SecretKey& key)
{
    initialise();
    PublicKey publicKey {};
    // A libsodium Ed25519 secret key holds the public key in its last 32 bytes, and this copies it
    // out.
    crypto_sign_ed25519_sk_to_pk (publicKey.data(), key.data());
    return publicKey;
}

juce::String ManifestSigner::asCppArray (const PublicKey& key)
{
    juce::StringArray bytes;
    for (const auto b : key)
        bytes.add ("0x" + juce::String::toHexString (static_cast<int> (b)).paddedLeft ('0', 2));
    return "{ " + bytes.joinIntoString (", ") + " }";
}
