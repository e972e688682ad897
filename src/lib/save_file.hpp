#pragma once

#include <optional>
#include <string>

namespace vintrel {

// Creates or replaces the file at `path` with exactly the bytes of `content`, as
// replace_file() does: a save that fails leaves what was there as it was. Returns the failure
// text, or nothing once the file is written, closed and in place.
std::optional<std::string> save_file(const std::string& path, const std::string& content);

}  // namespace vintrel
