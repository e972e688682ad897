#include "replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "carried_access.hpp"
#include "file_descriptor.hpp"
#include "file_part.hpp"
#include "landing_path.hpp"
#include "os_error.hpp"
#include "write_in_place.hpp"

namespace vintrel {
namespace {

std::string write_failed(const std::string& path, int code) {
    return "Failed to write " + path + ": " + os_error_text(code);
}

// The failure text for a save to `path` where something of `mode` stands that is no regular
// file, or nothing when it is one.
std::optional<std::string> not_a_file_failure(const std::string& path, mode_t mode) {
    if (S_ISREG(mode)) return std::nullopt;
    if (S_ISDIR(mode)) return write_failed(path, EISDIR);
    return "Failed to write " + path + ": not a regular file";
}

// True when a file system is mounted on the opened file (a file bound over the name): no
// rename can take its name. Kernels before 5.8 do not say; the rename then fails, and
// nothing is lost.
bool mounted_on(int fd) {
    struct statx info {};
    return ::statx(fd, "", AT_EMPTY_PATH, 0, &info) == 0 &&
           (info.stx_attributes_mask & info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// True when the file opened as `target` (`held`) may be replaced by a new one in `folder`: it
// is the file named at `landing`, in that folder's file system, and no other name shares it.
bool replaceable(int target, const struct stat& held, const std::string& folder,
                 const std::string& landing) {
    struct stat named {};
    struct stat home {};
    return held.st_nlink == 1 && ::lstat(landing.c_str(), &named) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino &&
           ::stat(folder.empty() ? "." : folder.c_str(), &home) == 0 &&
           home.st_dev == held.st_dev && !mounted_on(target);
}

// Fills the new file and gives it the target's name; the errno of a failure, or 0.
int fill_and_publish(FilePart& part, const FileContent& content, bool replace) {
    if (const int code = content.write(part.fd())) return code;
    return part.publish(replace);
}

}  // namespace

std::optional<std::string> replace_file(const std::string& path, const FileContent& content) {
    // The system would read the path only up to a NUL and write somewhere else.
    if (path.find('\0') != std::string::npos)
        return "Failed to write " + path + ": file name contained an unexpected NUL byte";
    // What the system answers for these names when they are opened for writing.
    if (path.empty()) return write_failed(path, ENOENT);
    if (path.back() == '/') return write_failed(path, EISDIR);
    auto found = landing_path(path);
    if (!found.ok()) return "Failed to write " + path + ": " + found.error();
    const std::string& landing = found.value();
    const auto [folder, name] = split_path(landing);
    if (name.empty()) return write_failed(path, EISDIR);

    // A folder, a device or a pipe is refused before it is opened: opening one may wait or
    // act on the device.
    struct stat seen {};
    if (::lstat(landing.c_str(), &seen) == 0) {
        if (auto refused = not_a_file_failure(path, seen.st_mode)) return refused;
    }
    FilePart part(folder, name);
    // Opened for writing first: the system says whether the user may write the file. Never
    // through a link put there since the links were followed, never waiting on a pipe.
    FileDescriptor target(
        ::open(landing.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
    if (!target.valid()) {
        if (errno != ENOENT) return write_failed(path, errno);
        // Nothing there: a new file, named only once whole.
        if (const int code = part.create(0666)) return write_failed(path, code);
        if (const int code = fill_and_publish(part, content, false))
            return write_failed(path, code);
        return std::nullopt;
    }
    struct stat held {};
    if (::fstat(target.get(), &held) != 0) return write_failed(path, errno);
    if (auto refused = not_a_file_failure(path, held.st_mode)) return refused;

    // Replaced whole where a new file can stand in for it unseen; otherwise written in place.
    if (replaceable(target.get(), held, folder, landing) && part.create(0600) == 0) {
        if (carry_access(target.get(), held, part.fd())) {
            target.reset();
            if (const int code = fill_and_publish(part, content, true))
                return write_failed(path, code);
            return std::nullopt;
        }
        part.discard();
    }
    if (const int code = write_in_place(std::move(target), content, part))
        return write_failed(path, code);
    return std::nullopt;
}

}  // namespace vintrel
