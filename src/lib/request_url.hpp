#pragma once

#include <string>
#include <string_view>

#include "result.hpp"

namespace vintrel {

// Reads the URL of a request: the normalised absolute http(s) URL (lower-case scheme
// and host, "/" for an empty path, no default port), or the client's error text for
// a URL that cannot be used ("builder error…").
Result<std::string> read_request_url(std::string_view text);

// The scheme of `text` in lower case, or empty when it has none.
std::string url_scheme(std::string_view text);

// The schemes a redirect may lead to from a request of this scheme, as libcurl's
// protocol list: from https only https, so a body sent under TLS is never sent again in
// clear text.
const char* redirect_protocols(std::string_view scheme);

}  // namespace vintrel
