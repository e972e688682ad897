#include "save_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "os_error.hpp"

namespace vintrel {
namespace {

std::string failed(const std::string& path, int code) {
    return "Failed to write " + path + ": " + os_error_text(code);
}

}  // namespace

std::optional<std::string> save_file(const std::string& path, const std::string& content) {
    // The system would read the path only up to a NUL and write somewhere else.
    if (path.find('\0') != std::string::npos)
        return "Failed to write " + path + ": file name contained an unexpected NUL byte";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return failed(path, errno);
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            return failed(path, code);
        }
        written += static_cast<std::size_t>(n);
    }
    // A late write error (full disk on a network file system) shows only at close.
    if (::close(fd) != 0) return failed(path, errno);
    return std::nullopt;
}

}  // namespace vintrel
