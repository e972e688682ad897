#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kept_bodies.hpp"

namespace vintrel {

// Copies the kept body `id` to `path` by the rules of replace_file() (replace_file.hpp), as
// save_file() saves. Returns the failure text, or nothing. `store` may be null (nothing is
// kept).
std::optional<std::string> save_kept_body(const KeptBodyStore* store, std::string_view id,
                                          const std::string& path);

}  // namespace vintrel
