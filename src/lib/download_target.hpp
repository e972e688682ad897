#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vintrel {

// The file name a download is saved under: the suggested name after its last path
// separator ('/' or '\'), without control characters, surrounding blanks and leading
// dots; "download" when nothing is left.
std::string download_file_name(std::string_view suggested);

// Where a download goes in `folder`: the cleaned suggested name, or when a file of
// that name exists, the first free "name (1).ext", "name (2).ext" ... Nothing when
// every numbered name up to the limit is taken.
std::optional<std::filesystem::path> choose_download_path(
    const std::filesystem::path& folder, std::string_view suggested,
    const std::function<bool(const std::filesystem::path&)>& exists);

}  // namespace vintrel
