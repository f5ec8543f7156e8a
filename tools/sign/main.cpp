// The maker's signing tool for the update list.
//   wraithtone-sign-manifest keygen SECRET_KEY_FILE     makes a key pair; prints the public key
//   wraithtone-sign-manifest public SECRET_KEY_FILE     prints the public key of a secret key
//   wraithtone-sign-manifest sign SECRET_KEY_FILE PAYLOAD.json MANIFEST.json
// Signing refuses a secret key file that others can read, and checks the result the way the
// plug-in will, so that a list the plug-in would refuse is never written.

#include "tools/common/ToolInfo.h"
#include "tools/sign/ManifestSigner.h"
#include "update/ManifestReader.h"

#include <iostream>

namespace
{
    // Status 2 is for a command line of the wrong shape; fail() returns 1 for an operation that
    // failed.
    int usage()
    {
        std::cerr << "usage: wraithtone-sign-manifest keygen SECRET_KEY_FILE\n"
                     "       wraithtone-sign-manifest public SECRET_KEY_FILE\n"
                     "       wraithtone-sign-manifest sign SECRET_KEY_FILE PAYLOAD.json MANIFEST.json\n";
        return 2;
    }

    int fail (const juce::String& message)
    {
        std::cerr << "wraithtone-sign-manifest: " << message << "\n";
        return 1;
    }

    // Relative paths are taken from the working directory.
    juce::File argumentFile (const char* path) { return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path)); }

    // Prints the same key twice: as continuous lower-case hex, and as the brace list that
    // asCppArray() produces.
    void printPublicKey (const ManifestSigner::PublicKey& key)
    {
        std::cout << "public key: " << juce::String::toHexString (key.data(), static_cast<int> (key.size()), 0) << "\n"
                  << "as the plug-in's constant: " << ManifestSigner::asCppArray (key) << "\n";
    }
}

int main (int argc, char** argv)
{
    const ToolInfo info { "wraithtone-sign-manifest",
                          "usage: wraithtone-sign-manifest keygen SECRET_KEY_FILE\n"
                          "       wraithtone-sign-manifest public SECRET_KEY_FILE\n"
                          "       wraithtone-sign-manifest sign SECRET_KEY_FILE PAYLOAD.json MANIFEST.json",
                          "The maker's signing tool for the update list. keygen makes a key pair and prints the public\n"
                          "key as the plug-in's constant; public prints the public key of a secret key; sign writes the\n"
                          "payload as a signed list, after opening it the way the plug-in will. A secret key file that\n"
                          "anyone but its owner can read is refused." };
    // A non-negative value means ToolInfo has already answered and is the exit status; a negative
    // one means carry on.
    if (const auto answered = info.answer (argc, argv); answered >= 0)
        return answered;

    // Every command needs at least a key file after its name.
    if (argc < 3)
        return usage();
    const juce::String command (argv[1]);
    const auto keyFile = argumentFile (argv[2]);
    juce::String error;

    if (command == "keygen" && argc == 3)
    {
        const auto pair = ManifestSigner::makeKeyPair();
        // writeSecretKey() refuses an existing file, so keygen never replaces a key, and the
        // public key is printed only after the secret key file has been written.
        if (! ManifestSigner::writeSecretKey (keyFile, pair.secretKey, error))
            return fail (error);
        printPublicKey (pair.publicKey);
        return 0;
    }

    ManifestSigner::SecretKey secret {};
    // The key is read once for both commands that need it; keygen has already returned, and any
    // other shape falls through to usage() further down.
    if ((command == "public" && argc == 3) || (command == "sign" && argc == 5))
        if (! ManifestSigner::readSecretKey (keyFile, secret, error))
            return fail (error);

    if (command == "public" && argc == 3)
    {
        printPublicKey (ManifestSigner::publicKeyOf (secret));
        return 0;
    }

    if (command == "sign" && argc == 5)
    {
        juce::MemoryBlock payload;
        // An empty payload is refused the same way as one that cannot be read.
        if (! argumentFile (argv[3]).loadFileAsData (payload) || payload.isEmpty())
            return fail ("cannot read the payload " + argumentFile (argv[3]).getFullPathName());

        const auto manifest = ManifestSigner::sign (payload, secret);
        // The manifest is opened through the plug-in's own reader, using the public key derived
        // from the same secret; any refusal stops the command before the output file is touched.
        const auto opened = orvelworks::update::openManifest (manifest, ManifestSigner::publicKeyOf (secret));
        if (opened.refusal != orvelworks::update::Refusal::None)
            return fail ("the plug-in would refuse this list: " + opened.message);

        const auto out = argumentFile (argv[4]);
        // Written only after that check passed, as 8-bit text without header bytes and with line
        // feeds as line endings.
        if (! out.replaceWithText (manifest, false, false, "\n"))
            return fail ("cannot write " + out.getFullPathName());
        std::cout << out.getFullPathName() << ": " << opened.manifest.products.size() << " product(s), signed\n";
        return 0;
    }
    // A known command with the wrong number of arguments also ends here.
    return usage();
}
