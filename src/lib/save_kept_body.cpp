#include "save_kept_body.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "file_descriptor.hpp"
#include "os_error.hpp"
#include "replace_file.hpp"

namespace vintrel {
namespace {

// The kernel's copy of the rest of `from` into `to`: the errno of a failure, or 0; nothing
// where it cannot copy between these two files (across file systems on older kernels, or
// where the call is missing), and the caller copies the rest by hand.
std::optional<int> copy_in_kernel(int from, int to) {
    for (;;) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, std::size_t{1} << 30, 0);
        if (n > 0) continue;
        if (n == 0) return 0;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)
            return std::nullopt;
        return errno;
    }
}

int copy_by_hand(int from, int to) {
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got == 0 ? 0 : errno;
        if (const int code = write_all(
                to, std::as_bytes(std::span(buffer.data(), static_cast<std::size_t>(got)))))
            return code;
    }
}

// Copies everything from `from` to `to`; returns the errno of a failure, or 0.
int copy_all(int from, int to) {
    if (auto copied = copy_in_kernel(from, to)) return *copied;
    return copy_by_hand(from, to);
}

}  // namespace

std::optional<std::string> save_kept_body(const KeptBodyStore* store, std::string_view id,
                                          const std::string& path) {
    auto source_path = store ? store->file_of(id)
                             : Result<std::filesystem::path>(Failure{kept_body_id_failure(id)});
    if (!source_path.ok()) return "Failed to save the response: " + source_path.error();
    const FileDescriptor from(
        ::open(source_path.value().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!from.valid()) {
        // Removed as newer bodies were kept, between the look-up and now.
        if (errno == ENOENT) return "Failed to save the response: " + kept_body_id_failure(id);
        return "Failed to save the response: " + os_error_text(errno);
    }
    struct stat kept {};
    if (::fstat(from.get(), &kept) != 0)
        return "Failed to save the response: " + os_error_text(errno);
    return replace_file(path, {static_cast<std::uint64_t>(kept.st_size),
                               [&from](int to) { return copy_all(from.get(), to); }});
}

}  // namespace vintrel
