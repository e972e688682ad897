#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "asset_source.hpp"

namespace vintrel {

// Serves the embedded page under the program's own scheme. The source must
// outlive the context.
void register_page_scheme(WebKitWebContext* context, const AssetSource& assets);

// Answers a scheme request with the bytes (taking the reference), the page's policy header and
// no caching.
void finish_scheme_request(WebKitURISchemeRequest* request, GBytes* body, guint status,
                           const char* reason, std::string_view content_type);

}  // namespace vintrel
