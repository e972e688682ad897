/*
 * Keeps response bodies in memory under random ids until the page fetches them, with all state
 * under one mutex. Both hold and take expire stale bodies first. take serves only the next slice
 * and forgets a body with its last byte. The hook is copied under the lock and called once the
 * lock is released.
 */
#include "reply_bodies.hpp"

#include <algorithm>
#include <utility>

#include "random_id.hpp"

namespace vintrel {

ReplyBodyStore& ReplyBodyStore::shared() {
    // Never destroyed: a transfer may still hold a body while the process exits.
    static auto* store = new ReplyBodyStore();
    return *store;
}

// A zero count or slice becomes 1, so the store always keeps at least one body and each slice
// moves the offset forward.
ReplyBodyStore::ReplyBodyStore(std::size_t count, Clock::duration lifetime, std::uint64_t slice)
    : count_(count == 0 ? 1 : count), lifetime_(lifetime), slice_(slice == 0 ? 1 : slice) {}

HeldBody ReplyBodyStore::hold(std::string bytes, Clock::time_point now) {
    // The id is drawn before the lock is taken; if random_hex_id throws, the store is left
    // untouched.
    HeldBody held{random_hex_id(), bytes.size()};
    HeldHook hook;
    {
        const std::lock_guard lock(mutex_);
        expire_locked(now);
        // A body the page is reading is not pulled from under it.
        if (entries_.size() >= count_) {
            // When every waiting body is already being read, none is dropped and the store grows
            // past count_.
            const auto unread = std::find_if(entries_.begin(), entries_.end(),
                                             [](const Entry& entry) { return entry.served == 0; });
            if (unread != entries_.end()) entries_.erase(unread);
        }
        entries_.push_back({held.id, std::move(bytes), 0, now});
        hook = hook_;
    }
    if (hook) hook(lifetime_);
    return held;
}

std::optional<std::string> ReplyBodyStore::take(std::string_view id, std::uint64_t from,
                                                Clock::time_point now) {
    std::string bytes;
    HeldHook hook;
    {
        const std::lock_guard lock(mutex_);
        expire_locked(now);
        const auto found = std::find_if(entries_.begin(), entries_.end(),
                                        [id](const Entry& entry) { return entry.id == id; });
        if (found == entries_.end() || from != found->served) return std::nullopt;
        const std::uint64_t left = found->bytes.size() - from;
        // With a 2 MiB slice, a 5 MiB body is served as 2, 2 and 1 MiB; the third take finds 1 MiB
        // left and erases the entry.
        if (left <= slice_) {
            // When a body fits in one slice, its first take moves the bytes out instead of copying
            // them.
            bytes = from == 0 ? std::move(found->bytes) : found->bytes.substr(from);
            entries_.erase(found);
            return bytes;
        }
        // The page is reading: the body waits for its next slice as long as a new one would.
        bytes = found->bytes.substr(from, slice_);
        found->served += slice_;
        found->waits_since = now;
        hook = hook_;
    }
    if (hook) hook(lifetime_);
    return bytes;
}

void ReplyBodyStore::expire(Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    expire_locked(now);
}

void ReplyBodyStore::expire_locked(Clock::time_point now) {
    std::erase_if(entries_,
                  [&](const Entry& entry) { return now - entry.waits_since >= lifetime_; });
}

void ReplyBodyStore::clear() {
    // `gone` is declared before the lock, so the swapped-out bodies are freed after the mutex is
    // released.
    std::vector<Entry> gone;
    const std::lock_guard lock(mutex_);
    gone.swap(entries_);
}

std::size_t ReplyBodyStore::size() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

void ReplyBodyStore::on_held(HeldHook hook) {
    const std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

}  // namespace vintrel
