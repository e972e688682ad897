#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vintrel {

// Size of `text` once written as a JSON string, quotes included.
std::size_t json_string_size(std::string_view text);

// Writes `text` as a JSON string at `cursor`, which must have room for
// json_string_size(text) characters; returns the end. A quote and a backslash are
// escaped, so are \b \t \n \f \r; other control characters become \u00xx and
// everything else (non-ASCII too) is copied unchanged.
char* write_json_string(char* cursor, std::string_view text);

// The same, appended to `out`.
void append_json_string(std::string& out, std::string_view text);

}  // namespace vintrel
