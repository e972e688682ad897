#pragma once

#include <string>
#include <string_view>

namespace vintrel {

// The bytes as UTF-8 text: valid input comes back unchanged (not copied), and each
// maximal ill-formed subsequence becomes U+FFFD. A byte-order mark stays.
std::string utf8_lossy(std::string bytes);

// True when the bytes are well-formed UTF-8 (utf8_lossy would keep them as they are).
bool is_utf8(std::string_view bytes);

}  // namespace vintrel
