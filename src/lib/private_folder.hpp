#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "file_descriptor.hpp"
#include "result.hpp"

namespace vintrel {

// Makes `folder` a folder for the user alone: created with mode 0700 (missing parents
// too), or, when it is already there, taken back to 0700. A folder that is a symbolic link or
// belongs to another user is refused: what the program keeps there would land elsewhere or be
// open to that user. The folder's content is left as it is. Returns the failure text, or
// nothing.
std::optional<std::string> make_private_folder(const std::filesystem::path& folder);

// The same for the folder `asked`, and the folder opened, so that what follows works in that
// very folder.
Result<FileDescriptor> open_private_folder(const std::filesystem::path& asked);

}  // namespace vintrel
