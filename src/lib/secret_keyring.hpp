#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "result.hpp"
#include "secret_key.hpp"
#include "secret_key_store.hpp"

namespace vintrel {

// The keys of this user: one that seals, and every known key for opening, the
// sealing key first.
struct SecretKeys {
    SecretKey sealing{};
    std::vector<SecretKey> opening;
};

// Finds the user's keys in its stores once and keeps them for the process.
//
// The first store that answers holds the sealing key. When it has none yet it
// adopts the key of a later store (so secrets sealed while only the key file was
// at hand stay readable), else a new random key. Keys of the other stores stay
// usable for opening: a text sealed while the Secret Service was away still opens
// once it is back.
class SecretKeyring {
  public:
    explicit SecretKeyring(std::vector<std::unique_ptr<SecretKeyStore>> stores);

    // The keys, or a failure reason when no store answers. A failure is not kept:
    // the next call asks the stores again.
    Result<SecretKeys> keys();

  private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<SecretKeyStore>> stores_;
    std::optional<SecretKeys> found_;
};

// The keyring of the user running the program: the Secret Service when it answers,
// else the key file in the user's data folder.
SecretKeyring& user_secret_keyring();

}  // namespace vintrel
