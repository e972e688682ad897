/*
 * Answers requests on the program's page scheme. A path naming a held reply-body slice goes to
 * that store; any other path is looked up in the embedded assets, with "/" and the empty path
 * meaning /index.html. Every answer, assets and reply bodies alike, goes through
 * finish_scheme_request, which streams the bytes and adds the content type, the page's security
 * policy and nosniff. Registration also marks the scheme secure and CORS-enabled and starts the
 * timed expiry of held bodies.
 */
#include "wkg.scheme.hpp"

#include <libsoup/soup.h>

#include <string>
#include <vector>

#include "access_policy.hpp"
#include "identity.hpp"
#include "reply_body_access.hpp"
#include "wkg.reply_body.hpp"

namespace vintrel {

namespace {

void finish(WebKitURISchemeRequest* request, std::vector<unsigned char> body, guint status,
            const char* reason, std::string_view content_type) {
    finish_scheme_request(request, owning_bytes(std::move(body)), status, reason, content_type);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
    // This is the pointer given at registration, so the source must outlive the context.
    const auto* assets = static_cast<const AssetSource*>(data);
    std::string path = webkit_uri_scheme_request_get_path(request)
                           ? webkit_uri_scheme_request_get_path(request)
                           : "";
    // Reply-body paths are tested first, so they are never looked up among the assets.
    if (auto slice = reply_body_slice(path)) return serve_reply_body(request, *slice);
    if (path.empty() || path == "/") path = "/index.html";
    auto plain = assets->get(path);
    if (!plain) {
        static constexpr std::string_view text = "Not Found";
        finish(request, std::vector<unsigned char>(text.begin(), text.end()), 404, "Not Found",
               "text/plain");
        return;
    }
    // The type comes from the decompressed bytes as well as the path, so an image is labelled by
    // its content.
    auto type = content_type_for(path, *plain);
    finish(request, std::move(*plain), 200, "OK", type);
}

}  // namespace

void finish_scheme_request(WebKitURISchemeRequest* request, gbytes_ptr body, guint status,
                           const char* reason, std::string_view content_type, bool keep_no_copy) {
    const auto size = static_cast<gint64>(g_bytes_get_size(body.get()));
    // The stream reads the bytes where they are: nothing is copied here.
    const gobject_ptr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body.get()));
    // The stream keeps its own reference to the bytes, so dropping ours here leaves the data alive
    // until the response has been read.
    body.reset();

    const gobject_ptr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_status(response.get(), status, reason);
    const std::string type(content_type);
    // The web view reads the type from here, the page's fetch() from the headers.
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    soup_message_headers_append(headers, "Content-Security-Policy", page_content_security_policy);
    soup_message_headers_append(headers, "X-Content-Type-Options", page_content_type_options);
    if (keep_no_copy) soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void register_page_scheme(WebKitWebContext* context, const AssetSource& assets) {
    const std::string scheme(page_scheme);
    // The source is passed as user data with no destroy function, so nothing frees it when the
    // context goes.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve,
                                           const_cast<AssetSource*>(&assets), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Secure: the page gets the secure-context APIs (crypto.subtle, randomUUID).
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    // Not registered as "local": WebKit would then refuse the page's own
    // subresource loads (module script, style sheet, fetch) from this scheme.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    // Sets up the timed expiry of held bodies alongside the scheme that serves them.
    expire_held_bodies_in_time();
}

}  // namespace vintrel
