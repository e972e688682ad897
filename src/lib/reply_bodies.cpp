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

ReplyBodyStore::ReplyBodyStore(std::size_t count, Clock::duration lifetime)
    : count_(count == 0 ? 1 : count), lifetime_(lifetime) {}

HeldBody ReplyBodyStore::hold(std::string bytes, Clock::time_point now) {
    HeldBody held{random_hex_id(), bytes.size()};
    HeldHook hook;
    {
        const std::lock_guard lock(mutex_);
        expire_locked(now);
        if (entries_.size() >= count_) entries_.erase(entries_.begin());
        entries_.push_back({held.id, std::move(bytes), now});
        hook = hook_;
    }
    if (hook) hook(lifetime_);
    return held;
}

std::optional<std::string> ReplyBodyStore::take(std::string_view id, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    expire_locked(now);
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [id](const Entry& entry) { return entry.id == id; });
    if (found == entries_.end()) return std::nullopt;
    std::string bytes = std::move(found->bytes);
    entries_.erase(found);
    return bytes;
}

void ReplyBodyStore::expire(Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    expire_locked(now);
}

void ReplyBodyStore::expire_locked(Clock::time_point now) {
    std::erase_if(entries_, [&](const Entry& entry) { return now - entry.held >= lifetime_; });
}

void ReplyBodyStore::clear() {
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
