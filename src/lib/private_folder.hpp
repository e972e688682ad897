#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vintrel {

// Makes `folder` a folder for the user alone: created with mode 0700 (missing parents
// too), or, when it is already there and this user's, taken back to 0700. The folder's
// content is left as it is. Returns the failure text, or nothing.
std::optional<std::string> make_private_folder(const std::filesystem::path& folder);

}  // namespace vintrel
