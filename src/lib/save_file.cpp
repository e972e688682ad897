#include "save_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "file_descriptor.hpp"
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
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.valid()) return failed(path, errno);
    if (const int code = write_all(fd.get(), std::as_bytes(std::span(content))))
        return failed(path, code);
    // A late write error (full disk on a network file system) shows only at close.
    if (::close(fd.release()) != 0) return failed(path, errno);
    return std::nullopt;
}

}  // namespace vintrel
