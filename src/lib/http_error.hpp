#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>
#include <string_view>

namespace vintrel {

// Where an exchange stood when it failed.
struct FailurePoint {
    bool in_body = false;      // the final head was in: the body was being read
    bool redirecting = false;  // a redirect's head was in; no request to its target began
};

// The client's error text for a failed exchange: the kind, " for url ({url})" where a
// URL is known, then ": " and each cause, outermost first.
// `request_scheme` is that of the URL the page sent.
std::string http_error_text(CURL* easy, CURLcode code, const char* error_buffer, FailurePoint at,
                            std::string_view request_scheme);

// The text for a redirect to `target` that the redirect rules refused, for a request
// sent to a `request_scheme` URL.
std::string refused_redirect_text(std::string_view request_scheme, const std::string& target);

// The text for a body that stopped arriving: nothing came for `silence` after its head, or
// after the part of it that came (`began`).
std::string stalled_body_text(std::chrono::seconds silence, bool began);

// The text for an answer that ended before the blank line that closes its head.
std::string cut_head_text(CURL* easy);

}  // namespace vintrel
