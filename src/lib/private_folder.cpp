#include "private_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os_error.hpp"

namespace vintrel {
namespace {

std::string failed(const std::filesystem::path& folder, int code) {
    return "cannot create the folder " + folder.string() + ": " + os_error_text(code);
}

}  // namespace

std::optional<std::string> make_private_folder(const std::filesystem::path& folder) {
    // Parent by parent, so that no folder this creates is ever readable by others, not
    // even for a moment (std::filesystem would use 0777 less the umask).
    std::filesystem::path path;
    for (const auto& part : folder) {
        path /= part;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return failed(path, errno);
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return failed(folder, errno);
    if (!S_ISDIR(info.st_mode)) return failed(folder, ENOTDIR);
    if (info.st_uid == ::geteuid() && (info.st_mode & 077) != 0 &&
        ::chmod(folder.c_str(), 0700) != 0)
        return failed(folder, errno);
    return std::nullopt;
}

}  // namespace vintrel
