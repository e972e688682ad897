#pragma once

#include <span>
#include <string>
#include <string_view>

#include "result.hpp"
#include "secret_key.hpp"

namespace vintrel {

// Seals `plain` with AES-256-GCM under a fresh random nonce. The text is Base64 of
// a format byte, the 96-bit nonce, the cipher text and the 128-bit tag; the format
// byte is authenticated too. Failures carry a bare reason.
Result<std::string> seal_secret(const SecretKey& key, std::string_view plain);

// Opens a text made by seal_secret with the first of `keys` that authenticates it.
// Failures carry a bare reason (bad Base64, unknown format, wrong key or altered).
Result<std::string> open_secret(std::span<const SecretKey> keys, std::string_view sealed);

// A new random key, or a failure reason when the system has no randomness to give.
Result<SecretKey> random_secret_key();

}  // namespace vintrel
