#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "asset_source.hpp"
#include "gobject_ptr.hpp"

namespace vintrel {

// Serves the embedded page under the program's own scheme. The source must
// outlive the context.
void register_page_scheme(WebKitWebContext* context, const AssetSource& assets);

// Answers a scheme request with the bytes, the page's policy and nosniff; with `keep_no_copy` the
// engine is told to keep no copy of them (Cache-Control: no-store).
void finish_scheme_request(WebKitURISchemeRequest* request, gbytes_ptr body, guint status,
                           const char* reason, std::string_view content_type,
                           bool keep_no_copy = false);

}  // namespace vintrel
