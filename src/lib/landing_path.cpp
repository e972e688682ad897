#include "landing_path.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "os_error.hpp"

namespace vintrel {
namespace {

// 0 when a link owned by `owner` in `folder` may be followed, or the errno that refuses it:
// one planted by another user in a folder everyone may write, but only remove their own from.
int may_follow(const std::string& folder, uid_t owner) {
    // The kernel compares the fsuid, which is the effective user unless changed on its own.
    if (owner == ::geteuid()) return 0;
    struct stat info {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0) return errno;
    const bool shared_sticky = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
    if (!shared_sticky || info.st_uid == owner) return 0;
    return EACCES;
}

}  // namespace

std::pair<std::string, std::string> split_path(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

Result<std::string> landing_path(std::string path) {
    // As many hops as the kernel follows.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string folder = split_path(path).first;
        if (const int refused = may_follow(folder, info.st_uid))
            return Failure{os_error_text(refused)};
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return Failure{os_error_text(errno)};
        target.resize(static_cast<std::size_t>(length));
        path = target.starts_with('/') ? std::move(target) : folder.append(target);
    }
    return Failure{os_error_text(ELOOP)};
}

}  // namespace vintrel
