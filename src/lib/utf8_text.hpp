#pragma once

#include <string>

namespace vintrel {

// The bytes as UTF-8 text: valid input comes back unchanged (not copied), and each
// maximal ill-formed subsequence becomes U+FFFD. A byte-order mark stays.
std::string utf8_lossy(std::string bytes);

}  // namespace vintrel
