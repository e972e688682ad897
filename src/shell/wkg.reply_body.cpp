/*
 * Serves held response bodies to the page over the program's scheme and schedules their removal.
 * Each request must pass may_read_reply_body on its method, the view's address and its Origin
 * before the shared store hands out the slice. Every hold schedules an idle-priority expiry pass
 * just after its lifetime, and a new load or a dead web process empties the store.
 */
#include "wkg.reply_body.hpp"

#include <libsoup/soup.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "reply_bodies.hpp"
#include "reply_body_access.hpp"
#include "wkg.scheme.hpp"

namespace vintrel {

namespace {

void finish_with_text(WebKitURISchemeRequest* request, guint status, const char* reason) {
    // The reason is a string literal at every call here, so its bytes are wrapped without a copy
    // and double as the body.
    finish_scheme_request(
        request, gbytes_ptr(g_bytes_new_static(reason, std::char_traits<char>::length(reason))),
        status, reason, "text/plain", true);
}

gboolean expire_now(gpointer) {
    ReplyBodyStore::shared().expire();
    return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    // Only the start of a load clears the store; the later load events of the same page leave the
    // bodies in place.
    if (event == WEBKIT_LOAD_STARTED) ReplyBodyStore::shared().clear();
}

void on_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer) {
    ReplyBodyStore::shared().clear();
}

}  // namespace

void serve_reply_body(WebKitURISchemeRequest* request, const ReplyBodySlice& slice) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    const char* view_url = view ? webkit_web_view_get_uri(view) : nullptr;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
    if (!may_read_reply_body(method ? method : "", view_url ? view_url : "",
                             origin ? std::optional<std::string_view>(origin) : std::nullopt))
        return finish_with_text(request, 403, "Forbidden");
    // take gives nothing for an unknown id or for an offset other than the next one, and both are
    // answered as 404.
    std::optional<std::string> bytes = ReplyBodyStore::shared().take(slice.id, slice.from);
    if (!bytes) return finish_with_text(request, 404, "Not Found");
    finish_scheme_request(request, owning_bytes(std::move(*bytes)), 200, "OK",
                          held_body_content_type, true);
}

void expire_held_bodies_in_time() {
    // Called from the thread that held the body or served a slice of it; the default main
    // context takes sources from any.
    ReplyBodyStore::shared().on_held([](ReplyBodyStore::Clock::duration lifetime) {
        // The lifetime is rounded up to whole milliseconds and 100 ms is added, so the pass runs
        // after the body is due. For example, a lifetime of 30.2 s schedules the pass at 30300 ms.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(lifetime).count();
        g_timeout_add_full(G_PRIORITY_DEFAULT_IDLE, static_cast<guint>(ms) + 100, expire_now,
                           nullptr, nullptr);
    });
}

void forget_held_bodies_with(WebKitWebView* view) {
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_gone), nullptr);
}

}  // namespace vintrel
