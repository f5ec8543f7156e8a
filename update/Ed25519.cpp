#include "update/Ed25519.h"

#include <sodium.h>

namespace orvelworks::update
{

bool ed25519Check (const std::uint8_t* signature, const std::array<std::uint8_t, 32>& publicKey,
                   const std::uint8_t* message, std::size_t length)
{
    static_assert (crypto_sign_PUBLICKEYBYTES == 32 && crypto_sign_BYTES == 64);
    // Initialising picks the fastest implementations; it is thread-safe and idempotent, and the
    // check cannot be trusted without it.
    if (sodium_init() < 0)
        return false;
    return crypto_sign_verify_detached (signature, message, static_cast<unsigned long long> (length), publicKey.data()) == 0;
}

} // namespace orvelworks::update
