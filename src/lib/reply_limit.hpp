#pragma once

#include <cstddef>
#include <string>

namespace vintrel {

// The largest response body the page is handed, counted as written into the reply
// (escapes included: a control byte takes six characters). A larger body is kept aside on
// disk (kept_bodies.hpp) up to a bound of its own, and the page offers it for saving.
inline constexpr std::size_t max_reply_body = std::size_t{64} << 20;

// "N MB" as the failure texts and the page write sizes: mebibytes, rounded up.
std::string megabytes(std::size_t bytes);

// Which bound a body passed: the reply's (when nothing can be kept aside) or the disk's.
enum class BodyBound { shown, kept };

// The client's error text for a body over `bound` ("error decoding response body: …");
// `size` is its size when known, else 0.
std::string too_large_reason(std::size_t size, std::size_t bound, BodyBound which);

}  // namespace vintrel
