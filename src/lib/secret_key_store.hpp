#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "result.hpp"
#include "secret_key.hpp"

namespace vintrel {

// A place that keeps the user's secret key between runs. Failures carry a bare reason.
class SecretKeyStore {
  public:
    virtual ~SecretKeyStore() = default;

    // The stored key; nothing when the store answers but holds no key yet.
    virtual Result<std::optional<SecretKey>> load() = 0;

    // Keeps `key` unless a key is already stored; returns the key the store now holds.
    virtual Result<SecretKey> store(const SecretKey& key) = 0;

  protected:
    // A store is copied as what it is, never through this interface (which would slice it).
    SecretKeyStore() = default;
    SecretKeyStore(const SecretKeyStore&) = default;
    SecretKeyStore& operator=(const SecretKeyStore&) = default;
    SecretKeyStore(SecretKeyStore&&) = default;
    SecretKeyStore& operator=(SecretKeyStore&&) = default;
};

// A key file readable by the user alone: "secret.key" in `folder`, mode 0600.
std::unique_ptr<SecretKeyStore> make_key_file_store(std::filesystem::path folder);

// The desktop's Secret Service. A call that gets no answer within `timeout` fails.
std::unique_ptr<SecretKeyStore> make_secret_service_store(std::chrono::milliseconds timeout);

// $XDG_DATA_HOME/vintrel, else ~/.local/share/vintrel; nothing without a home folder.
std::optional<std::filesystem::path> user_data_folder();

}  // namespace vintrel
