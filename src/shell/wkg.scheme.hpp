#pragma once

#include <webkit2/webkit2.h>

#include "asset_source.hpp"

namespace vintrel {

// Serves the embedded page under the program's own scheme. The source must
// outlive the context.
void register_page_scheme(WebKitWebContext* context, const AssetSource& assets);

}  // namespace vintrel
