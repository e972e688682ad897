#pragma once

#include <curl/curl.h>

#include <string>

namespace vintrel {

// The client's error text for a failed exchange: the kind, " for url ({url})" where a
// URL is known, then ": " and each cause, outermost first.
std::string http_error_text(CURL* easy, CURLcode code, const char* error_buffer, bool in_body);

}  // namespace vintrel
