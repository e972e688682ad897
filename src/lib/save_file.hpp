#pragma once

#include <optional>
#include <string>

namespace vintrel {

// Creates or replaces the file at `path` with exactly the bytes of `content`, as
// replace_file() does, which saves as the desktop does: refused where the user may not write
// the file, keeping its owners and names, and whole on a full disk where it can be replaced.
// Returns the failure text, or nothing once the file is written, closed and in place.
std::optional<std::string> save_file(const std::string& path, const std::string& content);

}  // namespace vintrel
