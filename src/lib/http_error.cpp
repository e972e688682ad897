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

// True once a request went out on the connection: what fails after it fails reading the answer.
bool request_sent(CURL* easy) {
    long size = 0;
    return curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &size) == CURLE_OK && size > 0;
}

}  // namespace

std::string refused_redirect_text(std::string_view request_scheme, const std::string& target) {
    std::string text = with_url("error following redirect", target);
    if (request_scheme == "https" && url_scheme(target) == "http")
        return text + ": a redirect from https to http is not followed";
    return text + ": URL scheme is not allowed";
}

std::string stalled_body_text(std::chrono::seconds silence, bool began) {
    return "error decoding response body: the server sent nothing for " +
           std::to_string(silence.count()) + " s " +
           (began ? "in the middle of the response" : "after its headers");
}

std::string cut_head_text(CURL* easy) {
    return with_url("error sending request", info_text(easy, CURLINFO_EFFECTIVE_URL)) +
           ": the server's answer ended inside its head";
}

std::string http_error_text(CURL* easy, CURLcode code, const char* error_buffer, FailurePoint at,
                            std::string_view request_scheme) {
    if (at.in_body) return "error decoding response body: " + detail(code, error_buffer);

    const std::string url = info_text(easy, CURLINFO_EFFECTIVE_URL);
    switch (code) {
        case CURLE_TOO_MANY_REDIRECTS:
            // Names the URL that answered with the redirect that was not followed.
            return with_url("error following redirect", url) + ": too many redirects";
        case CURLE_UNSUPPORTED_PROTOCOL:
            // The first URL was checked before sending, so after a redirect's head this was its
            // target, which libcurl then gives as the effective URL. Otherwise libcurl read an
            // answer without a usable status line (no head at all, or a status such as 000).
            if (at.redirecting) return refused_redirect_text(request_scheme, url);
            return with_url("error sending request", url) +
                   ": the server's answer is not an HTTP response";
        case CURLE_OUT_OF_MEMORY:
            // libcurl refuses a line of the head longer than its bound with this code.
            if (!request_sent(easy)) break;
            return with_url("error sending request", url) +
                   ": a response header is too large (a line over " +
                   std::to_string(CURL_MAX_HTTP_HEADER / 1024) + " KB)";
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
            break;
    }
    return with_url("error sending request", url) + ": " + detail(code, error_buffer);
}

}  // namespace vintrel
