#pragma once

#include "tools/sign/ManifestSigner.h"

namespace wrtx::fuzzing
{

/** The key pair the manifest fuzzer and its seeds share: fixed, so that a seed's signature holds. */
inline const ManifestSigner::KeyPair& manifestKeys()
{
    static const auto pair = ManifestSigner::keyPairFromSeed ({ 'f', 'u', 'z', 'z' });
    return pair;
}

} // namespace wrtx::fuzzing
