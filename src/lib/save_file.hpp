#pragma once

#include <optional>
#include <string>

namespace vintrel {

// Creates or replaces the file at `path` with exactly the bytes of `content`, by the rules of
// replace_file() (replace_file.hpp). Returns the failure text, or nothing once the file is
// written, closed and in place.
std::optional<std::string> save_file(const std::string& path, const std::string& content);

}  // namespace vintrel
