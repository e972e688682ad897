// The Secret Service store: the only file of the core that talks to libsecret.
#include <libsecret/secret.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "secret_base64.hpp"
#include "secret_key_store.hpp"

namespace vintrel {
namespace {

constexpr const char* purpose_attribute = "purpose";
constexpr const char* purpose_value = "page-secrets";
constexpr const char* item_label = "Vintrel secret key";

// Built once on first use, with one string attribute whose fixed value both lookup and store pass,
// so both address the same item.
const SecretSchema* key_schema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "com.mostrand.vintrel.SecretKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = purpose_attribute;
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

// Takes over `error`: copies its message and frees it; a null error gives a generic reason.
std::string take_error(GError* error) {
    std::string text = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

// What a Secret Service call hands back: the stored password if any, or a failure reason.
struct Outcome {
    // When both fields are empty, the call succeeded but found or stored nothing; callers check
    // `failure` first.
    std::optional<std::string> value;
    std::optional<std::string> failure;
};

using ServiceCall = std::function<Outcome(GCancellable*)>;

// Shared through a shared_ptr by the waiting caller and the worker thread, so it lives until
// whichever side finishes last; the mutex and condition variable are used in place, hence no copy
// or move.
struct CallState {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    Outcome outcome;
    GCancellable* cancellable = g_cancellable_new();
    CallState() = default;
    CallState(const CallState&) = delete;
    CallState& operator=(const CallState&) = delete;
    CallState(CallState&&) = delete;
    CallState& operator=(CallState&&) = delete;
    // Drops the reference that g_cancellable_new gave once the last owner lets go.
    ~CallState() { g_object_unref(cancellable); }
};

// Runs `call` on a thread of its own and waits at most `timeout`. A session bus
// whose Secret Service hangs must not hold the page's command for long; the call
// is then cancelled and left to end on its own.
Outcome run_bounded(ServiceCall call, std::chrono::milliseconds timeout) {
    auto state = std::make_shared<CallState>();
    // The lambda holds its own `state`, so after a timeout the detached thread still writes its
    // late outcome into memory that stays alive.
    std::thread([state, call = std::move(call)] {
        Outcome outcome = call(state->cancellable);
        std::lock_guard lock(state->mutex);
        state->outcome = std::move(outcome);
        state->done = true;
        state->finished.notify_all();
    }).detach();
    std::unique_lock lock(state->mutex);
    // The predicate covers spurious wakeups and a thread that finished before the wait began.
    if (!state->finished.wait_for(lock, timeout, [&] { return state->done; })) {
        // Asks the pending libsecret call to stop; its thread still ends and stores an outcome
        // nobody reads.
        g_cancellable_cancel(state->cancellable);
        // For example, a timeout of 2000 ms gives "the Secret Service did not answer within 2000
        // ms".
        return {std::nullopt, "the Secret Service did not answer within " +
                                  std::to_string(timeout.count()) + " ms"};
    }
    return std::move(state->outcome);
}

Outcome lookup(GCancellable* cancellable) {
    GError* error = nullptr;
    gchar* password = secret_password_lookup_sync(key_schema(), cancellable, &error,
                                                  purpose_attribute, purpose_value, nullptr);
    if (error != nullptr) return {std::nullopt, take_error(error)};
    // No error and no password means the service answered but holds no key yet.
    if (password == nullptr) return {};
    Outcome outcome{std::string(password), std::nullopt};
    secret_password_free(password);
    return outcome;
}

Result<std::optional<SecretKey>> decode_key(const std::string& text) {
    const auto bytes = base64_decode(text);
    SecretKey key{};
    // Text that is not strict Base64, or that decodes to any length but the key's 32 bytes, counts
    // as damaged.
    if (!bytes || bytes->size() != key.size()) {
        return Failure{"the key kept by the Secret Service is damaged"};
    }
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return std::optional<SecretKey>{key};
}

class SecretServiceStore final : public SecretKeyStore {
  public:
    explicit SecretServiceStore(std::chrono::milliseconds timeout) : timeout_(timeout) {}

    Result<std::optional<SecretKey>> load() override {
        const Outcome result = run_bounded(lookup, timeout_);
        if (result.failure) return Failure{*result.failure};
        if (!result.value) return std::optional<SecretKey>{};
        return decode_key(*result.value);
    }

    // Looks up first so an existing key is handed back instead of replaced; a lookup failure ends
    // the store without writing.
    Result<SecretKey> store(const SecretKey& key) override {
        auto existing = load();
        if (!existing.ok()) return Failure{existing.error()};
        if (existing.value()) return *existing.value();
        // Kept as Base64 text because the password call takes a C string.
        const std::string password = base64_encode(key);
        // `password` is captured by value because the thread may outlive this call after a
        // timeout.
        const Outcome result = run_bounded(
            [password](GCancellable* cancellable) -> Outcome {
                GError* error = nullptr;
                secret_password_store_sync(key_schema(), SECRET_COLLECTION_DEFAULT, item_label,
                                           password.c_str(), cancellable, &error, purpose_attribute,
                                           purpose_value, nullptr);
                if (error != nullptr) return {std::nullopt, take_error(error)};
                return {};
            },
            timeout_);
        if (result.failure) return Failure{*result.failure};
        // Only reached when no key was stored before, so the given key is now the stored one.
        return key;
    }

  private:
    std::chrono::milliseconds timeout_;
};

}  // namespace

std::unique_ptr<SecretKeyStore> make_secret_service_store(std::chrono::milliseconds timeout) {
    return std::make_unique<SecretServiceStore>(timeout);
}

}  // namespace vintrel
