#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kept_bodies.hpp"

namespace vintrel {

// Copies the kept body `id` to `path` as replace_file() writes it, and as save_file() saves:
// refused where the user may not write the file; a failed copy leaves a file it replaces whole
// (one it writes in place may be cut short). Returns the failure text, or nothing. `store` may
// be null (nothing is kept).
std::optional<std::string> save_kept_body(const KeptBodyStore* store, std::string_view id,
                                          const std::string& path);

}  // namespace vintrel
