#include "save_kept_body.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <vector>

#include "os_error.hpp"

namespace vintrel {
namespace {

std::string write_failed(const std::string& path, int code) {
    return "Failed to write " + path + ": " + os_error_text(code);
}

// A hidden name beside the target, unlikely to meet anything already there.
std::string temporary_beside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::random_device source;
    return folder + "." + name + "." + std::to_string(source()) + ".part";
}

// Copies everything from `from` to `to`; returns the errno of a failure, or 0.
int copy_all(int from, int to) {
    for (;;) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, std::size_t{1} << 30, 0);
        if (n > 0) continue;
        if (n == 0) return 0;
        if (errno == EINTR) continue;
        // Across file systems on older kernels, or where the call is missing: copy by hand.
        if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL)
            return errno;
        break;
    }
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return 0;
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(got)) {
            const ssize_t put =
                ::write(to, buffer.data() + done, static_cast<std::size_t>(got) - done);
            if (put < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += static_cast<std::size_t>(put);
        }
    }
}

}  // namespace

std::optional<std::string> save_kept_body(const KeptBodyStore* store, std::string_view id,
                                          const std::string& path) {
    auto source_path = store ? store->file_of(id)
                             : Result<std::filesystem::path>(Failure{kept_body_id_failure(id)});
    if (!source_path.ok()) return "Failed to save the response: " + source_path.error();
    // The system would read the path only up to a NUL and write somewhere else.
    if (path.find('\0') != std::string::npos)
        return "Failed to write " + path + ": file name contained an unexpected NUL byte";
    if (path.empty() || path.back() == '/') return write_failed(path, EISDIR);

    const int from = ::open(source_path.value().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (from < 0) {
        // Removed as newer bodies were kept, between the look-up and now.
        if (errno == ENOENT) return "Failed to save the response: " + kept_body_id_failure(id);
        return "Failed to save the response: " + os_error_text(errno);
    }
    std::string temporary;
    int to = -1;
    for (int attempt = 0; attempt < 4 && to < 0; ++attempt) {
        temporary = temporary_beside(path);
        to = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (to < 0 && errno != EEXIST) break;
    }
    if (to < 0) {
        const int code = errno;
        ::close(from);
        return write_failed(path, code);
    }
    int code = copy_all(from, to);
    ::close(from);
    // A late write error (full disk on a network file system) shows only at close.
    if (::close(to) != 0 && code == 0) code = errno;
    if (code == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) code = errno;
    if (code != 0) {
        ::unlink(temporary.c_str());
        return write_failed(path, code);
    }
    return std::nullopt;
}

}  // namespace vintrel
