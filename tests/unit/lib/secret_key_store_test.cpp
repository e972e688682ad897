/*
 * Tests the key stores and the keyring that chooses among them. The key file store is checked for
 * making its file with mode 0600 and 32 bytes, for never replacing a key that is present, for
 * reporting damaged or linked files, and for narrowing a widened mode when it loads. FakeStore
 * stands in for a store whose answering, key and writing each test sets, and two_stores builds a
 * keyring over two of them while keeping raw pointers to inspect them afterwards. The remaining
 * tests check which key seals, which keys open, when a new key is made, the fallback from the
 * Secret Service to the key file, and how user_data_folder reads the environment.
 */
#include "secret_key_store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "secret_keyring.hpp"
#include "temp_folder.hpp"

namespace vintrel {
namespace {

using KeyFile = test::TempFolder;
using Keyring = test::TempFolder;

// Every byte equals `fill`, so keys made from different numbers differ.
SecretKey key_of(std::uint8_t fill) {
    SecretKey key{};
    key.fill(fill);
    return key;
}

// The setuid, setgid and sticky bits are kept too, so any extra bit also fails a comparison with
// 0600.
unsigned mode_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// Empty both when the store answers with no key and, once the failure has been recorded, when it
// fails.
std::optional<SecretKey> loaded_key(SecretKeyStore& store) {
    auto loaded = store.load();
    EXPECT_TRUE(loaded.ok()) << loaded.error();
    return loaded.ok() ? loaded.value() : std::nullopt;
}

TEST_F(KeyFile, IsCreatedForTheUserAloneAndNeverReplaced) {
    const auto folder = folder_ / "data" / "vintrel";  // missing folders are made
    auto store = make_key_file_store(folder);
    // A new store over an empty folder loads successfully but has no key.
    EXPECT_EQ(loaded_key(*store), std::nullopt);

    auto stored = store->store(key_of(1));
    ASSERT_TRUE(stored.ok()) << stored.error();
    // store() returns the key the file now holds, which here is the one given.
    EXPECT_EQ(stored.value(), key_of(1));
    EXPECT_EQ(mode_of(folder / "secret.key"), 0600U);
    EXPECT_EQ(std::filesystem::file_size(folder / "secret.key"), 32U);

    // A second store, as another process would see it: the first key stays.
    auto other = make_key_file_store(folder);
    EXPECT_EQ(loaded_key(*other), key_of(1));
    // Storing where a key already exists keeps the file's key and returns it: key 1, not key 2.
    auto again = other->store(key_of(2));
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(again.value(), key_of(1));
    EXPECT_EQ(loaded_key(*store), key_of(1));
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(KeyFile, DamagedOrForeignFilesAreReportedAndKept) {
    const auto path = folder_ / "secret.key";
    {
        std::ofstream out(path, std::ios::binary);
        // Five bytes, fewer than the 32 a key file holds, so the file reads as damaged.
        out << "short";
    }
    auto store = make_key_file_store(folder_);
    auto loaded = store->load();
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(), "the key file " + path.string() + " is damaged");
    // Storing over a damaged file also fails and leaves its five bytes in place.
    EXPECT_FALSE(store->store(key_of(3)).ok());
    EXPECT_EQ(std::filesystem::file_size(path), 5U);

    std::filesystem::remove(path);
    // A symbolic link to a missing target, in place of the file, must also fail to load.
    std::filesystem::create_symlink(folder_ / "elsewhere", path);
    EXPECT_FALSE(store->load().ok());
}

TEST_F(KeyFile, AWidenedModeIsTakenBackToTheUser) {
    auto store = make_key_file_store(folder_);
    ASSERT_TRUE(store->store(key_of(4)).ok());
    // Adds read for others; the next load must return the key and take the mode back to 0600.
    std::filesystem::permissions(folder_ / "secret.key", std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(loaded_key(*store), key_of(4));
    EXPECT_EQ(mode_of(folder_ / "secret.key"), 0600U);
}

// An in-memory store whose answers a test controls.
class FakeStore final : public SecretKeyStore {
  public:
    // With answers false, load fails; with writable false, store fails.
    FakeStore(bool answers, std::optional<SecretKey> key, bool writable = true)
        : answers_(answers), key_(key), writable_(writable) {}
    Result<std::optional<SecretKey>> load() override {
        if (!answers_) return Failure{"fake store is away"};
        return key_;
    }
    Result<SecretKey> store(const SecretKey& key) override {
        if (!writable_) return Failure{"fake store is locked"};
        // As in the key file, a key that is held is never replaced, and store returns the held
        // one.
        if (!key_) key_ = key;
        return *key_;
    }
    bool answers_;
    std::optional<SecretKey> key_;
    bool writable_;
};

// The keyring owns both stores; first and second point into it and are valid as long as this
// object lives.
struct Stores {
    FakeStore* first;
    FakeStore* second;
    SecretKeyring keyring;
};

// The fakes are copied into heap stores whose ownership moves to the keyring, so the raw pointers
// taken beforehand are the only way back to them.
std::unique_ptr<Stores> two_stores(FakeStore first, FakeStore second) {
    auto a = std::make_unique<FakeStore>(first);
    auto b = std::make_unique<FakeStore>(second);
    auto* a_ptr = a.get();
    auto* b_ptr = b.get();
    std::vector<std::unique_ptr<SecretKeyStore>> stores;
    stores.push_back(std::move(a));
    stores.push_back(std::move(b));
    return std::unique_ptr<Stores>(new Stores{a_ptr, b_ptr, SecretKeyring(std::move(stores))});
}

TEST(KeyringChoice, SealsWithTheFirstStoreThatAnswersAndOpensWithEveryKnownKey) {
    const auto k1 = key_of(1);
    const auto k2 = key_of(2);
    // For example, an empty first store beside a second holding k2 seals with k2 and adopts it; a
    // first store that is away leaves k1 unseen and untouched; a locked, empty first store stays
    // empty.
    const struct {
        const char* name;
        FakeStore first;
        FakeStore second;
        SecretKey sealing;
        std::vector<SecretKey> opening;
        std::optional<SecretKey> first_after;
    } cases[] = {
        {"both hold keys", {true, k1}, {true, k2}, k1, {k1, k2}, k1},
        {"first empty adopts the second's key", {true, std::nullopt}, {true, k2}, k2, {k2}, k2},
        {"first away", {false, k1}, {true, k2}, k2, {k2}, k1},
        {"first locked and empty", {true, std::nullopt, false}, {true, k2}, k2, {k2}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stores = two_stores(c.first, c.second);
        auto keys = stores->keyring.keys();
        ASSERT_TRUE(keys.ok()) << keys.error();
        EXPECT_EQ(keys.value().sealing, c.sealing);
        EXPECT_EQ(keys.value().opening, c.opening);
        EXPECT_EQ(stores->first->key_, c.first_after);
    }
}

TEST(KeyringChoice, MakesANewKeyWhenNoStoreHoldsOneAndKeepsItForTheProcess) {
    auto stores = two_stores({true, std::nullopt}, {true, std::nullopt});
    auto keys = stores->keyring.keys();
    ASSERT_TRUE(keys.ok());
    // A new key is written to the first store only.
    ASSERT_TRUE(stores->first->key_.has_value());
    EXPECT_EQ(keys.value().sealing, *stores->first->key_);
    EXPECT_EQ(stores->second->key_, std::nullopt);
    EXPECT_NE(keys.value().sealing, SecretKey{});

    stores->first->answers_ = false;  // found keys are kept
    auto later = stores->keyring.keys();
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(later.value().sealing, keys.value().sealing);
}

TEST(KeyringChoice, FailsWithEveryReasonWhenNoStoreAnswersAndAsksAgainLater) {
    auto stores = two_stores({false, std::nullopt}, {true, std::nullopt, false});
    auto keys = stores->keyring.keys();
    ASSERT_FALSE(keys.ok());
    // The reason of each store is joined in store order, after "; ".
    EXPECT_EQ(keys.error(), "no key store is available: fake store is away; fake store is locked");

    // The failure is not kept: once the second store can write, the next keys() succeeds.
    stores->second->writable_ = true;
    EXPECT_TRUE(stores->keyring.keys().ok());
}

TEST_F(Keyring, FallsBackToTheKeyFileWhenNoSecretServiceAnswers) {
    // No session bus at this address: the Secret Service store fails at once.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (folder_ / "no-bus").string()).c_str(), 1);
    auto make = [&] {
        std::vector<std::unique_ptr<SecretKeyStore>> stores;
        // The Secret Service store comes first, so the key file is used only because the service
        // fails.
        stores.push_back(make_secret_service_store(std::chrono::milliseconds(2000)));
        stores.push_back(make_key_file_store(folder_));
        return std::make_unique<SecretKeyring>(std::move(stores));
    };
    auto first = make()->keys();
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_TRUE(std::filesystem::exists(folder_ / "secret.key"));
    // A later run finds the same key.
    auto second = make()->keys();
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value().sealing, first.value().sealing);
}

TEST(UserDataFolder, FollowsXdgDataHomeElseHome) {
    ::setenv("HOME", "/home/ann", 1);
    ::setenv("XDG_DATA_HOME", "/data/ann", 1);
    EXPECT_EQ(user_data_folder(), std::filesystem::path("/data/ann/vintrel"));
    ::setenv("XDG_DATA_HOME", "relative/path", 1);
    EXPECT_EQ(user_data_folder(), std::filesystem::path("/home/ann/.local/share/vintrel"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(user_data_folder(), std::filesystem::path("/home/ann/.local/share/vintrel"));
}

}  // namespace
}  // namespace vintrel
