/*
 * Tests the Secret Service key store against a private session bus. With no owner of the service
 * name it must fail at once, and with a service that takes the name but never replies it must fail
 * after its timeout. HangingSecretService runs its own GLib main context on a thread: it registers
 * an object with the interface in service_xml, owns org.freedesktop.secrets and holds every method
 * call unanswered until it is destroyed, when each held call gets a D-Bus error. The fixture
 * starts one GTestDBus for the suite and only stops it at the end. The last test checks that a
 * dispatched command hands control back at once and is answered later with the reasons of both
 * stores.
 */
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
#include "secret_key_store.hpp"

namespace vintrel {
namespace {

// Introspection data for the two methods; the object registered with it sends every call to them
// to hold.
constexpr const char* service_xml = R"(<node>
  <interface name="org.freedesktop.Secret.Service">
    <method name="OpenSession">
      <arg name="algorithm" type="s" direction="in"/>
      <arg name="input" type="v" direction="in"/>
      <arg name="output" type="v" direction="out"/>
      <arg name="result" type="o" direction="out"/>
    </method>
    <method name="SearchItems">
      <arg name="attributes" type="a{ss}" direction="in"/>
      <arg name="unlocked" type="ao" direction="out"/>
      <arg name="locked" type="ao" direction="out"/>
    </method>
  </interface>
</node>)";

// A Secret Service that takes its name on the bus but never replies, served by a
// thread of its own.
class HangingSecretService {
  public:
    // Waits at most 500 rounds of 10 ms (5 s) for the name to be owned; the tests then check
    // ready() and do not rely on the wait alone.
    explicit HangingSecretService(std::string address) : address_(std::move(address)) {
        thread_ = std::thread([this] { serve(); });
        for (int i = 0; i < 500 && !owned_.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    HangingSecretService(const HangingSecretService&) = delete;
    HangingSecretService& operator=(const HangingSecretService&) = delete;
    // The order matters: set the flag, wake the context so that the blocking iteration returns and
    // sees it, join the thread, and only then drop the context the thread used.
    ~HangingSecretService() {
        stop_.store(true);
        g_main_context_wakeup(context_);
        thread_.join();
        g_main_context_unref(context_);
    }
    [[nodiscard]] bool ready() const { return owned_.load(); }

  private:
    // Keeps the invocation without replying, so the caller waits until its own timeout; pending_
    // is touched only on the service thread.
    static void hold(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                     GVariant*, GDBusMethodInvocation* invocation, gpointer self) {
        static_cast<HangingSecretService*>(self)->pending_.push_back(invocation);
    }
    static void on_name(GDBusConnection*, const gchar*, gpointer self) {
        static_cast<HangingSecretService*>(self)->owned_.store(true);
    }

    void serve() {
        // Made the thread-default context so that the connection and the name ownership dispatch
        // their callbacks on this thread's loop.
        g_main_context_push_thread_default(context_);
        // If the connection fails, bus stays null: nothing is served, and ready() stays false.
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(service_xml, nullptr);
        if (bus != nullptr && node != nullptr) {
            // Only method calls are handled; there are no properties.
            const GDBusInterfaceVTable vtable{hold, nullptr, nullptr, {}};
            g_dbus_connection_register_object(bus, "/org/freedesktop/secrets", node->interfaces[0],
                                              &vtable, this, nullptr, nullptr);
            // on_name sets owned_ once the bus grants the name, which is what the constructor
            // waits for.
            g_bus_own_name_on_connection(bus, "org.freedesktop.secrets",
                                         G_BUS_NAME_OWNER_FLAGS_NONE, on_name, nullptr, this,
                                         nullptr);
            while (!stop_.load()) g_main_context_iteration(context_, TRUE);
        }
        // Calls held until now get an error, so their callers receive an answer once the service
        // ends.
        for (auto* invocation : pending_) {
            g_dbus_method_invocation_return_dbus_error(invocation,
                                                       "org.freedesktop.DBus.Error.Failed", "gone");
        }
        if (node != nullptr) g_dbus_node_info_unref(node);
        if (bus != nullptr) g_object_unref(bus);
        g_main_context_pop_thread_default(context_);
    }

    std::string address_;
    // Made together with the object, so the destructor can wake and unref it however far serve
    // got.
    GMainContext* context_ = g_main_context_new();
    std::thread thread_;
    std::atomic<bool> owned_{false};
    std::atomic<bool> stop_{false};
    std::vector<GDBusMethodInvocation*> pending_;
};

// A private session bus (GTestDBus sets DBUS_SESSION_BUS_ADDRESS to it); one per process, as
// its helper processes expect.
class SecretService : public ::testing::Test {
  protected:
    // Started once for the suite, before any HangingSecretService connects to address().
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
        // A missing name must not be reported as a timeout, even though the timeout here is 20 s.
        EXPECT_EQ(loaded.error().find("did not answer"), std::string::npos) << loaded.error();
    }
    {
        HangingSecretService service(address());
        ASSERT_TRUE(service.ready());
        // The short timeout keeps the wait to 300 ms, and the failure text names it.
        auto store = make_secret_service_store(std::chrono::milliseconds(300));
        auto loaded = store->load();
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error(), "the Secret Service did not answer within 300 ms");
        // Storing meets the same timeout as loading.
        auto stored = store->store(SecretKey{});
        ASSERT_FALSE(stored.ok());
        EXPECT_EQ(stored.error(), "the Secret Service did not answer within 300 ms");
    }
}

TEST_F(SecretService, AMuteServiceHoldsNeitherTheDispatcherNorTheCallForever) {
    HangingSecretService service(address());
    ASSERT_TRUE(service.ready());
    // No key file to fall back on: a folder stands where it would be.
    const auto data = std::filesystem::temp_directory_path() /
                      ("vintrel-mute-service-" + std::to_string(::getpid()));
    const auto key_path = data / "vintrel" / "secret.key";
    // A folder made at the key file's own path, so the file store refuses it and the keyring has
    // no store left.
    std::filesystem::create_directories(key_path);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    for (const auto& [name, payload] :
         {std::pair{"protect_secret", nlohmann::json{{"plain", "pw"}}},
          std::pair{"unprotect_secret", nlohmann::json{{"sealed", "AAAA"}}}}) {
        auto pending = test::pending_command(name, payload);
        // Dispatch returns once the command is handed on; the reply arrives later through the
        // pending future.
        ASSERT_TRUE(command_dispatch(pending.command));
        // Back on the dispatching thread while the keyring still waits for the service.
        EXPECT_EQ(pending.reply.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
            << name;
        // The expected text shows the dispatcher's keyring waiting 2000 ms for the service, so 20
        // s leaves ample room.
        ASSERT_EQ(pending.reply.wait_for(std::chrono::seconds(20)), std::future_status::ready)
            << name;
        const std::string verb = std::string(name) == "protect_secret" ? "protect" : "unprotect";
        EXPECT_EQ(test::failure_text(pending.reply.get()),
                  "Failed to " + verb +
                      " secret: no key store is available: the Secret Service did not answer "
                      "within 2000 ms; the key file " +
                      key_path.string() + " is not a file of this user");
    }
    // Removed by hand, since this fixture has no temporary folder of its own.
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace vintrel
