#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

namespace vintrel {

// The client's error text for a failed exchange: the kind, " for url ({url})" where a
// URL is known, then ": " and each cause, outermost first.
// `request_scheme` is that of the URL the page sent.
std::string http_error_text(CURL* easy, CURLcode code, const char* error_buffer, bool in_body,
                            std::string_view request_scheme);

// The text for a redirect to `target` that the redirect rules refused, for a request
// sent to a `request_scheme` URL.
std::string refused_redirect_text(std::string_view request_scheme, const std::string& target);

}  // namespace vintrel
