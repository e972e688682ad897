#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vintrel {

// The bytes as UTF-8 text: valid input comes back unchanged (not copied), and each
// maximal ill-formed subsequence becomes U+FFFD. A byte-order mark stays.
std::string utf8_lossy(std::string bytes);

// The bytes as utf8_lossy makes them when they are not well-formed UTF-8; nothing (and no
// copy) when they are.
std::optional<std::string> utf8_repaired(std::string_view bytes);

}  // namespace vintrel
