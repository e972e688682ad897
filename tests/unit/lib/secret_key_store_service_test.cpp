#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "command_runner.hpp"
#include "hanging_secret_service.hpp"
#include "secret_key_store.hpp"

namespace vintrel {
namespace {

// A private session bus (GTestDBus sets DBUS_SESSION_BUS_ADDRESS to it); one per process, as
// its helper processes expect.
class SecretService : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(bus_);
    }
    // Neither g_test_dbus_down nor the last unref (which calls it): both wait up to
    // 30 s for the session bus connection that libsecret keeps for the process.
    static void TearDownTestSuite() { g_test_dbus_stop(bus_); }
    static const char* address() { return g_test_dbus_get_bus_address(bus_); }

  private:
    static GTestDBus* bus_;
};

GTestDBus* SecretService::bus_ = nullptr;

TEST_F(SecretService, FailsAtOnceWithoutAServiceAndAfterTheTimeoutWithAMuteOne) {
    {
        // Nobody owns the Secret Service name: an answer, not a wait.
        auto loaded = make_secret_service_store(std::chrono::seconds(20))->load();
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error().find("did not answer"), std::string::npos) << loaded.error();
    }
    {
        test::HangingSecretService service(address());
        ASSERT_TRUE(service.ready());
        auto store = make_secret_service_store(std::chrono::milliseconds(300));
        auto loaded = store->load();
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error(), "the Secret Service did not answer within 300 ms");
        auto stored = store->store(SecretKey{});
        ASSERT_FALSE(stored.ok());
        EXPECT_EQ(stored.error(), "the Secret Service did not answer within 300 ms");
    }
}

TEST_F(SecretService, AMuteServiceHoldsNeitherTheDispatcherNorTheCallForever) {
    test::HangingSecretService service(address());
    ASSERT_TRUE(service.ready());
    // No key file to fall back on: a folder stands where it would be.
    const auto data = std::filesystem::temp_directory_path() /
                      ("vintrel-mute-service-" + std::to_string(::getpid()));
    const auto key_path = data / "vintrel" / "secret.key";
    std::filesystem::create_directories(key_path);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    for (const auto& [name, payload] :
         {std::pair{"protect_secret", nlohmann::json{{"plain", "pw"}}},
          std::pair{"unprotect_secret", nlohmann::json{{"sealed", "AAAA"}}}}) {
        auto pending = test::pending_command(name, payload);
        ASSERT_TRUE(command_dispatch(pending.command));
        // Back on the dispatching thread while the keyring still waits for the service.
        EXPECT_EQ(pending.reply.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
            << name;
        ASSERT_EQ(pending.reply.wait_for(std::chrono::seconds(20)), std::future_status::ready)
            << name;
        const std::string verb = std::string(name) == "protect_secret" ? "protect" : "unprotect";
        EXPECT_EQ(test::failure_text(pending.reply.get()),
                  "Failed to " + verb +
                      " secret: no key store is available: the Secret Service did not answer "
                      "within 2000 ms; the key file " +
                      key_path.string() + " is not a file of this user");
    }
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace vintrel
