#pragma once

#include <cstddef>
#include <string>

namespace vintrel {

// The largest response body the page is handed, counted as written into the reply
// (escapes included: a control byte takes six characters). Beyond it the call fails
// instead of building a reply the web view cannot hold.
inline constexpr std::size_t max_reply_body = std::size_t{64} << 20;

// The client's error text for a body over the bound ("error decoding response body: …");
// `size` is its size when known, else 0.
std::string too_large_reason(std::size_t size);

}  // namespace vintrel
