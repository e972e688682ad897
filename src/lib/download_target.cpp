/*
 * Turns a suggested download name into a bare file name and picks a free path for it in a folder,
 * numbering the name when it is taken.
 */
#include "download_target.hpp"

namespace vintrel {
namespace {

constexpr std::string_view fallback_name = "download";
constexpr int max_number = 9999;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string download_file_name(std::string_view suggested) {
    // Both separators count: "a/b\\c.txt" keeps only "c.txt".
    const auto separator = suggested.find_last_of("/\\");
    if (separator != std::string_view::npos) suggested.remove_prefix(separator + 1);
    std::string name;
    for (const char c : suggested) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above are kept, so UTF-8 names pass through.
        if (byte >= 0x20 && byte != 0x7F) name += c;
    }
    // Leading dots would hide the file, or name the folder itself or its parent.
    const auto first = name.find_first_not_of(". \t");
    // A name of only dots and blanks, such as ".." or " . ", becomes "download".
    if (first == std::string::npos) return std::string(fallback_name);
    name.erase(0, first);
    while (is_blank(name.back())) name.pop_back();
    return name;
}

std::optional<std::filesystem::path> choose_download_path(
    const std::filesystem::path& folder, std::string_view suggested,
    const std::function<bool(const std::filesystem::path&)>& exists) {
    const std::string name = download_file_name(suggested);
    auto candidate = folder / name;
    if (!exists(candidate)) return candidate;

    // The number goes before the extension: "report (1).json".
    const auto dot = name.rfind('.');
    // "report.json" gives "report (1).json"; "archive.tar.gz" gives "archive.tar (1).gz"; "README"
    // gives "README (1)".
    const bool has_extension = dot != std::string::npos && dot > 0;
    const std::string stem = has_extension ? name.substr(0, dot) : name;
    const std::string extension = has_extension ? name.substr(dot) : "";
    for (int number = 1; number <= max_number; ++number) {
        std::string numbered = stem;
        numbered.append(" (").append(std::to_string(number)).append(")").append(extension);
        candidate = folder / numbered;
        if (!exists(candidate)) return candidate;
    }
    // All 9999 numbered names were taken.
    return std::nullopt;
}

}  // namespace vintrel
