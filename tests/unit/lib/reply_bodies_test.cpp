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

    EXPECT_FALSE(store.take(held.id.substr(0, 31), 0));
    EXPECT_FALSE(store.take(held.id + "0", 0));
    EXPECT_FALSE(store.take("", 0));
    EXPECT_EQ(store.take(held.id, 0), sent);
    EXPECT_FALSE(store.take(held.id, 0)) << "an id serves once";
    EXPECT_EQ(store.take(other.id, 0), "x");
    EXPECT_EQ(store.size(), 0U);
}

TEST(ReplyBodyStore, ServesEachSliceOnceInOrderAndForgetsTheBodyWithItsLastByte) {
    ReplyBodyStore store(4, 30s, 100);
    const std::string sent = all_bytes();  // 256 bytes: slices of 100, 100 and 56
    const HeldBody held = store.hold(sent);

    // Out of order, ahead or past the end: refused, and the body stays as it was.
    for (const std::uint64_t from : {1ULL, 100ULL, 256ULL, 257ULL, ~0ULL})
        EXPECT_FALSE(store.take(held.id, from)) << from;
    EXPECT_EQ(store.take(held.id, 0), sent.substr(0, 100));
    // A slice served is not served again.
    EXPECT_FALSE(store.take(held.id, 0));
    EXPECT_FALSE(store.take(held.id, 99));
    EXPECT_FALSE(store.take(held.id, 200));
    EXPECT_EQ(store.take(held.id, 100), sent.substr(100, 100));
    EXPECT_EQ(store.size(), 1U);
    EXPECT_EQ(store.take(held.id, 200), sent.substr(200));
    EXPECT_EQ(store.size(), 0U) << "gone with its last byte";
    EXPECT_FALSE(store.take(held.id, 256));

    // A body exactly a slice long is one slice; an empty one serves once, empty.
    const HeldBody whole = store.hold(std::string(100, 'w'));
    EXPECT_EQ(store.take(whole.id, 0), std::string(100, 'w'));
    EXPECT_FALSE(store.take(whole.id, 100));
    const HeldBody empty = store.hold("");
    EXPECT_EQ(store.take(empty.id, 0), "");
    EXPECT_FALSE(store.take(empty.id, 0));

    // A body partly read still expires.
    const Clock::time_point start = Clock::now();
    const HeldBody partly = store.hold(sent, start);
    EXPECT_TRUE(store.take(partly.id, 0, start));
    store.expire(start + 30s);
    EXPECT_FALSE(store.take(partly.id, 100, start + 30s));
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
    EXPECT_FALSE(store.take(first.id, 0, start + 1s));
    EXPECT_EQ(store.size(), 2U);

    // Over the lifetime: gone at the next look, or when expire() runs.
    EXPECT_FALSE(store.take(second.id, 0, start + 30s));
    store.expire(start + 31s);
    EXPECT_EQ(store.size(), 0U);
    EXPECT_FALSE(store.take(third.id, 0, start + 1s));

    // The page that asked is gone.
    const HeldBody fourth = store.hold("4", start);
    store.clear();
    EXPECT_FALSE(store.take(fourth.id, 0, start));
}

TEST(ReplyBodyStore, KeepsABodyThePageIsReading) {
    const Clock::time_point start = Clock::now();
    ReplyBodyStore store(2, 30s, 100);
    std::vector<Clock::duration> told;
    store.on_held([&told](Clock::duration lifetime) { told.push_back(lifetime); });
    const std::string sent = all_bytes();  // three slices

    // More bodies arrive than may wait while one is read: the oldest unread goes instead.
    const HeldBody read = store.hold(sent, start);
    ASSERT_EQ(store.take(read.id, 0, start), sent.substr(0, 100));
    const HeldBody second = store.hold("2", start);
    const HeldBody third = store.hold("3", start);
    EXPECT_FALSE(store.take(second.id, 0, start));
    EXPECT_EQ(store.take(third.id, 0, start), "3");
    const HeldBody fourth = store.hold("4", start);
    const HeldBody fifth = store.hold("5", start);
    EXPECT_FALSE(store.take(fourth.id, 0, start));

    // Its wait runs from its last slice, and the shell is told to look again after it.
    told.clear();
    EXPECT_EQ(store.take(read.id, 100, start + 20s), sent.substr(100, 100));
    EXPECT_EQ(told, std::vector<Clock::duration>{30s});
    store.expire(start + 40s);
    EXPECT_FALSE(store.take(fifth.id, 0, start + 40s)) << "unread, held 40 s ago";
    EXPECT_EQ(store.take(read.id, 200, start + 40s), sent.substr(200));
    EXPECT_EQ(store.size(), 0U);
    EXPECT_EQ(told, std::vector<Clock::duration>{30s}) << "nothing to look for after the last";

    // A body whose slices are no longer asked for still goes 30 s after the last.
    const HeldBody left = store.hold(sent, start);
    ASSERT_TRUE(store.take(left.id, 0, start + 10s));
    store.expire(start + 39s);
    EXPECT_EQ(store.size(), 1U);
    store.expire(start + 40s);
    EXPECT_EQ(store.size(), 0U);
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
                const auto taken = store.take(held.id, 0);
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
