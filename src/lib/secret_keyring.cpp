/*
 * Chooses the user's sealing key and opening keys from an ordered list of key stores, and caches
 * them. keys() loads every store and collects each failure as a reason. The first store that
 * answered then holds the sealing key, storing one when it has none. It prefers a key already
 * known from another store over a new random one. The result is kept under a mutex, so later calls
 * return it without asking the stores again.
 */
#include "secret_keyring.hpp"

#include <algorithm>
#include <chrono>

#include "secret_seal.hpp"

namespace vintrel {
namespace {

constexpr std::chrono::milliseconds service_timeout{2000};

// A linear search is enough, since the list gains at most one key per store.
void add_unique(std::vector<SecretKey>& keys, const SecretKey& key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

// For example, reasons "a" then "b" become "a; b".
void add_reason(std::string& reasons, const std::string& reason) {
    reasons += (reasons.empty() ? "" : "; ") + reason;
}

struct Answer {
    SecretKeyStore* store;
    std::optional<SecretKey> key;
};

}  // namespace

SecretKeyring::SecretKeyring(std::vector<std::unique_ptr<SecretKeyStore>> stores)
    : stores_(std::move(stores)) {}

Result<SecretKeys> SecretKeyring::keys() {
    std::lock_guard lock(mutex_);
    if (found_) return *found_;

    std::vector<Answer> answers;
    std::vector<SecretKey> known;
    std::string reasons;
    for (const auto& store : stores_) {
        auto loaded = store->load();
        if (!loaded.ok()) {
            add_reason(reasons, loaded.error());
            continue;
        }
        answers.push_back({store.get(), loaded.value()});
        if (loaded.value()) add_unique(known, *loaded.value());
    }

    std::optional<SecretKey> sealing;
    for (auto& answer : answers) {
        if (answer.key) {
            sealing = answer.key;
            break;
        }
        // For example, if the service answered empty and the key file holds K, the service is
        // asked to store K, so texts sealed with K still open.
        auto candidate = known.empty() ? random_secret_key() : Result<SecretKey>(known.front());
        if (!candidate.ok()) return Failure{candidate.error()};
        auto stored = answer.store->store(candidate.value());
        if (stored.ok()) {
            sealing = stored.value();
            break;
        }
        // A store that reads but cannot write (a locked keyring): try the next one.
        add_reason(reasons, stored.error());
    }
    if (!sealing) {
        return Failure{"no key store is available" + (reasons.empty() ? "" : ": " + reasons)};
    }

    SecretKeys keys;
    keys.sealing = *sealing;
    keys.opening.push_back(*sealing);
    // The sealing key stays first, so open_secret tries it before the others.
    for (const auto& key : known) add_unique(keys.opening, key);
    // Kept only on success; every failure above returns before this line.
    found_ = keys;
    return keys;
}

SecretKeyring& user_secret_keyring() {
    static SecretKeyring keyring = [] {
        std::vector<std::unique_ptr<SecretKeyStore>> stores;
        stores.push_back(make_secret_service_store(service_timeout));
        if (auto folder = user_data_folder()) stores.push_back(make_key_file_store(*folder));
        return SecretKeyring(std::move(stores));
    }();
    return keyring;
}

}  // namespace vintrel
