#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace vintrel {

// Creates or replaces the file at `path` with exactly the bytes of `content`. A folder, a
// device or a pipe there is refused at once, never waited on. Returns the failure text, or
// nothing once the file is written and closed.
std::optional<std::string> save_file(const std::string& path, const std::string& content);

// The failure text for a save to `path` where something of `mode` stands that is no regular
// file, or nothing when it is one.
std::optional<std::string> not_a_file_failure(const std::string& path, mode_t mode);

}  // namespace vintrel
