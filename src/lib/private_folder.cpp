#include "private_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os_error.hpp"

namespace vintrel {
namespace {

Failure failed(const std::filesystem::path& folder, int code) {
    return Failure{"cannot create the folder " + folder.string() + ": " + os_error_text(code)};
}

Failure refused(const std::filesystem::path& folder, const std::string& reason) {
    return Failure{"cannot use the folder " + folder.string() + ": " + reason};
}

}  // namespace

Result<FileDescriptor> open_private_folder(const std::filesystem::path& asked) {
    // "name/" would follow a link named "name" whatever the flags say.
    std::filesystem::path folder = asked.lexically_normal();
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
    // Parent by parent, so that no folder this creates is ever readable by others, not
    // even for a moment (std::filesystem would use 0777 less the umask).
    std::filesystem::path path;
    for (const auto& part : folder) {
        path /= part;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return failed(path, errno);
    }
    // Opened without following a link, then checked and changed through the descriptor: the
    // folder cannot be swapped for a link between the check and the change.
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        const int code = errno;
        // With O_DIRECTORY a link fails as ENOTDIR on some kernels, ELOOP on others.
        struct stat link {};
        if ((code == ELOOP || code == ENOTDIR) && ::lstat(folder.c_str(), &link) == 0 &&
            S_ISLNK(link.st_mode))
            return refused(folder, "it is a symbolic link");
        return failed(folder, code);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return failed(folder, errno);
    if (info.st_uid != ::geteuid()) return refused(folder, "it belongs to another user");
    if ((info.st_mode & 077) != 0 && ::fchmod(fd.get(), 0700) != 0) return failed(folder, errno);
    return fd;
}

std::optional<std::string> make_private_folder(const std::filesystem::path& folder) {
    auto opened = open_private_folder(folder);
    if (!opened.ok()) return opened.error();
    return std::nullopt;
}

}  // namespace vintrel
