#include "save_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_descriptor.hpp"
#include "os_error.hpp"

namespace vintrel {
namespace {

std::string failed(const std::string& path, int code) {
    return "Failed to write " + path + ": " + os_error_text(code);
}

// What stands at `path` now when it is no regular file (a link is followed), else nothing.
std::optional<std::string> refused_target(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return not_a_file_failure(path, info.st_mode);
}

}  // namespace

std::optional<std::string> not_a_file_failure(const std::string& path, mode_t mode) {
    if (S_ISREG(mode)) return std::nullopt;
    if (S_ISDIR(mode)) return failed(path, EISDIR);
    return "Failed to write " + path + ": not a regular file";
}

std::optional<std::string> save_file(const std::string& path, const std::string& content) {
    // The system would read the path only up to a NUL and write somewhere else.
    if (path.find('\0') != std::string::npos)
        return "Failed to write " + path + ": file name contained an unexpected NUL byte";
    // Opening a pipe for writing waits for a reader, forever if none comes; a device is no
    // place for a file either.
    if (auto refused = refused_target(path)) return refused;
    // Not blocking, and emptied only once seen to be a file: a pipe put there since the look
    // above fails or is refused here, never waited on.
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        const int code = errno;
        if (auto refused = refused_target(path)) return refused;
        return failed(path, code);
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) return failed(path, errno);
    if (auto refused = not_a_file_failure(path, opened.st_mode)) return refused;
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        ::ftruncate(fd.get(), 0) != 0)
        return failed(path, errno);
    if (const int code = write_all(fd.get(), std::as_bytes(std::span(content))))
        return failed(path, code);
    // A late write error (full disk on a network file system) shows only at close.
    if (::close(fd.release()) != 0) return failed(path, errno);
    return std::nullopt;
}

}  // namespace vintrel
