#include "http_error.hpp"

#include <string_view>

#include "os_error.hpp"
#include "request_url.hpp"

namespace vintrel {
namespace {

std::string info_text(CURL* easy, CURLINFO info) {
    char* text = nullptr;
    if (curl_easy_getinfo(easy, info, &text) != CURLE_OK || text == nullptr) return {};
    return text;
}

// libcurl's detail, or its generic text for the code when it left none.
std::string detail(CURLcode code, const char* error_buffer) {
    if (error_buffer != nullptr && error_buffer[0] != '\0') return error_buffer;
    return curl_easy_strerror(code);
}

std::string certificate_reason(CURLcode code, const char* error_buffer) {
    std::string reason = detail(code, error_buffer);
    for (const std::string_view prefix : {"SSL certificate problem: ", "SSL: "}) {
        if (reason.starts_with(prefix)) return reason.substr(prefix.size());
    }
    return reason;
}

std::string with_url(std::string_view kind, const std::string& url) {
    std::string text(kind);
    if (!url.empty()) text += " for url (" + url + ")";
    return text;
}

}  // namespace

std::string refused_redirect_text(std::string_view request_scheme, const std::string& target) {
    std::string text = with_url("error following redirect", target);
    if (request_scheme == "https" && url_scheme(target) == "http")
        return text + ": a redirect from https to http is not followed";
    return text + ": URL scheme is not allowed";
}

std::string http_error_text(CURL* easy, CURLcode code, const char* error_buffer, bool in_body,
                            std::string_view request_scheme) {
    if (in_body) return "error decoding response body: " + detail(code, error_buffer);

    const std::string url = info_text(easy, CURLINFO_EFFECTIVE_URL);
    switch (code) {
        case CURLE_TOO_MANY_REDIRECTS:
            // Names the URL that answered with the redirect that was not followed.
            return with_url("error following redirect", url) + ": too many redirects";
        case CURLE_UNSUPPORTED_PROTOCOL:
            // The first URL was checked before sending, so this was a redirect's target,
            // which libcurl then gives as the effective URL.
            return refused_redirect_text(request_scheme, url);
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return with_url("error sending request", url) +
                   ": dns error: " + detail(code, error_buffer);
        case CURLE_COULDNT_CONNECT: {
            long os_errno = 0;
            curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &os_errno);
            const std::string cause = os_errno != 0 ? os_error_text(static_cast<int>(os_errno))
                                                    : detail(code, error_buffer);
            return with_url("error sending request", url) + ": tcp connect error: " + cause;
        }
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return with_url("error sending request", url) +
                   ": invalid peer certificate: " + certificate_reason(code, error_buffer);
        default:
            return with_url("error sending request", url) + ": " + detail(code, error_buffer);
    }
}

}  // namespace vintrel
