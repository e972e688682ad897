#pragma once

#include <string>
#include <utility>

#include "result.hpp"

namespace vintrel {

// The folder part of `path` (with its slash, or empty) and the name after it.
std::pair<std::string, std::string> split_path(const std::string& path);

// Where a write to `path` lands: symbolic links at the end of the path are followed hop by
// hop, as opening it for writing would, so that a link stays and its target gets the bytes.
// A link that sits in a sticky, world-writable folder (as /tmp) and is owned by neither the
// user nor the folder's owner is not followed ("Permission denied"): the kernel's
// fs.protected_symlinks rule, which it applies to the links at the end of a path only,
// applied here whatever that setting is. The failure is the system's text.
Result<std::string> landing_path(std::string path);

}  // namespace vintrel
