#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

// How many bodies wait for the page at most, and for how long: a body nobody fetches
// (the page that asked went away) does not stay in memory.
inline constexpr std::size_t held_body_count = 8;
inline constexpr std::chrono::seconds held_body_lifetime{30};

// A response body held for the page, which fetches it once by its id through the program's
// scheme instead of receiving it inside the reply.
struct HeldBody {
    std::string id;
    std::uint64_t bytes = 0;
};

// Response bodies waiting to be fetched, each under a random 128-bit id that serves once.
// Safe to use from any thread.
class ReplyBodyStore {
  public:
    using Clock = std::chrono::steady_clock;
    // Told when a body was held (on the thread that held it), with how long it may wait: the
    // shell then makes sure expire() runs after that.
    using HeldHook = std::function<void(Clock::duration)>;

    // The program's store.
    static ReplyBodyStore& shared();

    explicit ReplyBodyStore(std::size_t count = held_body_count,
                            Clock::duration lifetime = held_body_lifetime);
    ReplyBodyStore(const ReplyBodyStore&) = delete;
    ReplyBodyStore& operator=(const ReplyBodyStore&) = delete;

    // Takes the bytes; the oldest body goes when more than `count` wait.
    HeldBody hold(std::string bytes, Clock::time_point now = Clock::now());
    // The bytes, once: the id is forgotten. Nothing for an unknown, spent or expired id.
    std::optional<std::string> take(std::string_view id, Clock::time_point now = Clock::now());
    // Forgets bodies that waited longer than the lifetime.
    void expire(Clock::time_point now = Clock::now());
    // Forgets every body (the page that asked for them is gone).
    void clear();
    [[nodiscard]] std::size_t size() const;

    void on_held(HeldHook hook);

  private:
    struct Entry {
        std::string id;
        std::string bytes;
        Clock::time_point held;
    };
    void expire_locked(Clock::time_point now);

    std::size_t count_;
    Clock::duration lifetime_;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;  // oldest first; guarded by mutex_
    HeldHook hook_;               // guarded by mutex_
};

}  // namespace vintrel
