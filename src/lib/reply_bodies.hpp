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

// How many bodies wait for the page at most, and for how long since it was held or its last
// slice was served: a body nobody fetches (the page that asked went away) does not stay in
// memory.
inline constexpr std::size_t held_body_count = 8;
inline constexpr std::chrono::seconds held_body_lifetime{30};
// The page reads a held body this much per fetch: WebKit hands a scheme response to the web
// process in 8 KiB messages that queue ahead of input, so one fetch of a 50 MB body held a click
// for its whole length; a slice holds it for a slice's time.
inline constexpr std::uint64_t held_body_slice = 2 << 20;

// A response body held for the page, which fetches it once by its id through the program's
// scheme, a slice at a time, instead of receiving it inside the reply.
struct HeldBody {
    std::string id;
    std::uint64_t bytes = 0;
};

// Response bodies waiting to be fetched, each under a random 128-bit id whose every byte serves
// once, in order.
// Safe to use from any thread.
class ReplyBodyStore {
  public:
    using Clock = std::chrono::steady_clock;
    // Told when a body was held or a slice of it served with more to come (on the thread that
    // did it), with how long it may now wait: the shell then makes sure expire() runs after that.
    using HeldHook = std::function<void(Clock::duration)>;

    // The program's store.
    static ReplyBodyStore& shared();

    explicit ReplyBodyStore(std::size_t count = held_body_count,
                            Clock::duration lifetime = held_body_lifetime,
                            std::uint64_t slice = held_body_slice);
    ReplyBodyStore(const ReplyBodyStore&) = delete;
    ReplyBodyStore& operator=(const ReplyBodyStore&) = delete;
    ReplyBodyStore(ReplyBodyStore&&) = delete;
    ReplyBodyStore& operator=(ReplyBodyStore&&) = delete;
    ~ReplyBodyStore() = default;

    // Takes the bytes; when more than `count` would wait, the oldest the page has not begun to
    // read goes (a body being read stays, however many wait).
    HeldBody hold(std::string bytes, Clock::time_point now = Clock::now());
    // The next slice of the bytes, at most `slice` of them from `from`, which must be where the
    // slice before ended (0 first); the id is forgotten with its last byte. Nothing for an
    // unknown, spent or expired id, nor for any other offset (the body stays as it was). A slice
    // served starts the body's wait anew.
    std::optional<std::string> take(std::string_view id, std::uint64_t from,
                                    Clock::time_point now = Clock::now());
    // Forgets bodies that waited longer than the lifetime since held or last served.
    void expire(Clock::time_point now = Clock::now());
    // Forgets every body (the page that asked for them is gone).
    void clear();
    [[nodiscard]] std::size_t size() const;

    void on_held(HeldHook hook);

  private:
    struct Entry {
        std::string id;
        std::string bytes;
        std::uint64_t served = 0;       // where the next slice starts
        Clock::time_point waits_since;  // held, or its last slice served
    };
    void expire_locked(Clock::time_point now);

    std::size_t count_;
    Clock::duration lifetime_;
    std::uint64_t slice_;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;  // oldest first; guarded by mutex_
    HeldHook hook_;               // guarded by mutex_
};

}  // namespace vintrel
