#include "reply_bodies.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kept_bodies.hpp"

namespace vintrel {
namespace {

using namespace std::chrono_literals;
using Clock = ReplyBodyStore::Clock;

// Every byte value, NUL and ill-formed UTF-8 among them.
std::string all_bytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

TEST(ReplyBodyStore, GivesEachBodyOnceExactlyAsHeldUnderAnIdNobodyGuesses) {
    ReplyBodyStore store(4, 30s);
    const std::string sent = all_bytes() + std::string(1 << 20, '\n');
    const HeldBody held = store.hold(sent);
    const HeldBody other = store.hold("x");
    EXPECT_EQ(held.bytes, sent.size());
    EXPECT_TRUE(is_kept_body_id(held.id)) << held.id;  // 128 random bits as hex
    EXPECT_NE(held.id, other.id);

    EXPECT_FALSE(store.take(held.id.substr(0, 31)));
    EXPECT_FALSE(store.take(held.id + "0"));
    EXPECT_FALSE(store.take(""));
    EXPECT_EQ(store.take(held.id), sent);
    EXPECT_FALSE(store.take(held.id)) << "an id serves once";
    EXPECT_EQ(store.take(other.id), "x");
    EXPECT_EQ(store.size(), 0U);
}

TEST(ReplyBodyStore, ForgetsWhatNobodyFetches) {
    const Clock::time_point start = Clock::now();
    ReplyBodyStore store(2, 30s);
    Clock::duration told{};
    store.on_held([&told](Clock::duration lifetime) { told = lifetime; });

    // Over the count: the oldest goes.
    const HeldBody first = store.hold("1", start);
    const HeldBody second = store.hold("2", start);
    const HeldBody third = store.hold("3", start + 1s);
    EXPECT_EQ(told, 30s);
    EXPECT_FALSE(store.take(first.id, start + 1s));
    EXPECT_EQ(store.size(), 2U);

    // Over the lifetime: gone at the next look, or when expire() runs.
    EXPECT_FALSE(store.take(second.id, start + 30s));
    store.expire(start + 31s);
    EXPECT_EQ(store.size(), 0U);
    EXPECT_FALSE(store.take(third.id, start + 1s));

    // The page that asked is gone.
    const HeldBody fourth = store.hold("4", start);
    store.clear();
    EXPECT_FALSE(store.take(fourth.id, start));
}

TEST(ReplyBodyStore, ManyThreadsHoldAndTakeWithoutLosingABody) {
    ReplyBodyStore store(64, 30s);
    std::set<std::string> ids;
    constexpr int thread_count = 8;
    std::vector<std::thread> threads;
    threads.reserve(thread_count);
    std::mutex mutex;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const std::string bytes = std::to_string(t) + ":" + std::to_string(i);
                const HeldBody held = store.hold(bytes);
                const auto taken = store.take(held.id);
                const std::lock_guard lock(mutex);
                EXPECT_EQ(taken, bytes);
                ids.insert(held.id);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(ids.size(), 400U);
}

}  // namespace
}  // namespace vintrel
