#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kept_bodies.hpp"

namespace vintrel {

// Copies the kept body `id` to `path` as replace_file() writes it: a failed copy leaves what
// was at `path` untouched. Returns the failure text, or nothing. `store` may be null (nothing
// is kept).
std::optional<std::string> save_kept_body(const KeptBodyStore* store, std::string_view id,
                                          const std::string& path);

}  // namespace vintrel
