#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vintrel {

// Size of `text` once written as a JSON string, quotes included.
std::size_t json_string_size(std::string_view text);

// Appends `text` as a JSON string: quote and backslash escaped, \b \t \n \f \r,
// other control characters as \u00xx, everything else (non-ASCII too) unchanged.
void append_json_string(std::string& out, std::string_view text);

}  // namespace vintrel
