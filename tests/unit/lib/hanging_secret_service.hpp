/*
 * A fake Secret Service for tests. Its own thread connects to a bus at a given address, exports
 * the OpenSession and SearchItems methods and takes the well-known name. It then holds every call
 * without answering, so clients can be tested against a service that never replies. The
 * constructor starts the thread and waits up to five seconds for the name to be owned; ready()
 * reports whether that happened. The destructor stops the loop, which then fails every held call
 * with a D-Bus error, and joins the thread.
 */
#pragma once

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace vintrel::test {

// Introspection data for the two methods. Its first and only interface is the one serve()
// registers.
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
    explicit HangingSecretService(std::string address) : address_(std::move(address)) {
        // The thread is started in the constructor body, after every member, including the atomics
        // and the context, has been constructed.
        thread_ = std::thread([this] { serve(); });
        // 500 polls of 10 ms give the thread up to 5 s to own the name. If it does not, the
        // constructor still returns and ready() stays false.
        for (int i = 0; i < 500 && !owned_.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    HangingSecretService(const HangingSecretService&) = delete;
    HangingSecretService& operator=(const HangingSecretService&) = delete;
    ~HangingSecretService() {
        stop_.store(true);
        // Wakes a g_main_context_iteration blocked in serve() so it sees stop_. The context is
        // released only after the join, once the thread no longer uses it.
        g_main_context_wakeup(context_);
        thread_.join();
        g_main_context_unref(context_);
    }
    [[nodiscard]] bool ready() const { return owned_.load(); }

  private:
    static void hold(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                     GVariant*, GDBusMethodInvocation* invocation, gpointer self) {
        // Keeps the invocation without answering it. pending_ is touched only on the service
        // thread: here and at the end of serve().
        static_cast<HangingSecretService*>(self)->pending_.push_back(invocation);
    }
    static void on_name(GDBusConnection*, const gchar*, gpointer self) {
        static_cast<HangingSecretService*>(self)->owned_.store(true);
    }

    void serve() {
        // Making the context the thread default ties the connection's and the name's callbacks to
        // it, so they run inside this thread's loop.
        g_main_context_push_thread_default(context_);
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(service_xml, nullptr);
        // If connecting or parsing fails, the loop is skipped, the name is never owned and serve
        // returns at once.
        if (bus != nullptr && node != nullptr) {
            // Only method calls are handled; no properties are offered.
            const GDBusInterfaceVTable vtable{hold, nullptr, nullptr, {}};
            g_dbus_connection_register_object(bus, "/org/freedesktop/secrets", node->interfaces[0],
                                              &vtable, this, nullptr, nullptr);
            g_bus_own_name_on_connection(bus, "org.freedesktop.secrets",
                                         G_BUS_NAME_OWNER_FLAGS_NONE, on_name, nullptr, this,
                                         nullptr);
            while (!stop_.load()) g_main_context_iteration(context_, TRUE);
        }
        // Answering each held call completes it, so no invocation is left open when the connection
        // is dropped.
        for (auto* invocation : pending_) {
            g_dbus_method_invocation_return_dbus_error(invocation,
                                                       "org.freedesktop.DBus.Error.Failed", "gone");
        }
        if (node != nullptr) g_dbus_node_info_unref(node);
        if (bus != nullptr) g_object_unref(bus);
        g_main_context_pop_thread_default(context_);
    }

    std::string address_;
    GMainContext* context_ = g_main_context_new();
    std::thread thread_;
    std::atomic<bool> owned_{false};
    std::atomic<bool> stop_{false};
    std::vector<GDBusMethodInvocation*> pending_;
};

}  // namespace vintrel::test
