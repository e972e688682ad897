/*
 * Opens addresses with the desktop's default handler through GIO, without blocking the caller.
 * open_url checks the page's call (a string url, inside the opener scope of the context's access
 * tables, no "with" program), then moves the answer into a heap PendingOpen that on_launched frees
 * and settles. open_with_system makes the same launch for the shell's own use, only logging a
 * failure. The plugin also injects opener_page_script, whose link clicks arrive here as
 * "open_url".
 */
#include <gio/gio.h>

#include <string>

#include "gobject_ptr.hpp"
#include "opener_script.hpp"
#include "plugin.hpp"
#include "system_opener.hpp"

namespace vintrel {

namespace {

// The url is kept so a rejection can name it.
struct PendingOpen {
    CommandAnswer answer;
    std::string url;
};

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingOpen> pending(static_cast<PendingOpen*>(data));
    GError* failure = nullptr;
    // On failure GIO fills failure, which gerror_ptr frees at return.
    const bool launched = g_app_info_launch_default_for_uri_finish(result, &failure);
    const gerror_ptr error(failure);
    if (launched)
        pending->answer.resolve(nullptr);
    else
        pending->answer.reject("Failed to open url " + pending->url + ": " + error->message);
}

void open_url(PluginCall& call) {
    // A non-object args, a missing url and a non-string url all get the same rejection.
    auto url = call.args.is_object() ? call.args.find("url") : call.args.end();
    if (!call.args.is_object() || url == call.args.end() || !url->is_string()) {
        call.answer.reject("invalid args `url` for command `open_url`: expected a string");
        return;
    }
    const auto text = url->get<std::string>();
    // Scope is checked before anything launches; a refusal text means the url is outside it.
    if (auto refusal = check_opener_scope(call.context->access_tables, text)) {
        call.answer.reject(*refusal);
        return;
    }
    // An absent or null "with" passes; any other value is refused.
    auto with = call.args.find("with");
    if (with != call.args.end() && !with->is_null()) {
        // Opening with a chosen program is not offered; the page never asks for it.
        call.answer.reject("Opening a url with a chosen program is not supported");
        return;
    }
    auto* pending = new PendingOpen{std::move(call.answer), text};
    g_app_info_launch_default_for_uri_async(text.c_str(), nullptr, nullptr, on_launched, pending);
}

}  // namespace

// No user data is passed, so the callback only needs the result to log.
void open_with_system(const std::string& url) {
    g_app_info_launch_default_for_uri_async(
        url.c_str(), nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer) {
            GError* failure = nullptr;
            const bool launched = g_app_info_launch_default_for_uri_finish(result, &failure);
            const gerror_ptr error(failure);
            if (!launched) g_warning("Failed to open a link: %s", error->message);
        },
        nullptr);
}

Plugin opener_plugin_init() {
    return {"opener", opener_page_script, [](PluginCall& call) {
                if (call.command != "open_url") return false;
                open_url(call);
                return true;
            }};
}

}  // namespace vintrel
