#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <span>
#include <utility>

#include "file_descriptor.hpp"
#include "os_error.hpp"
#include "private_folder.hpp"
#include "secret_key_store.hpp"

namespace vintrel {
namespace {

constexpr const char* key_file_name = "secret.key";

Failure os_failure(const std::string& what, const std::filesystem::path& path, int code) {
    return Failure{"cannot " + what + " " + path.string() + ": " + os_error_text(code)};
}

// Reads exactly `out.size()` bytes; false on a short file or a read error (errno set).
bool read_exactly(int fd, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    std::uint8_t extra = 0;
    return ::read(fd, &extra, 1) == 0;  // a longer file is not a key of ours
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

class KeyFileStore final : public SecretKeyStore {
  public:
    explicit KeyFileStore(std::filesystem::path folder)
        : folder_(std::move(folder)), path_(folder_ / key_file_name) {}

    Result<std::optional<SecretKey>> load() override {
        FileDescriptor fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (fd.get() < 0) {
            if (errno == ENOENT) return std::optional<SecretKey>{};
            return os_failure("read the key file", path_, errno);
        }
        struct stat info {};
        if (::fstat(fd.get(), &info) != 0) return os_failure("read the key file", path_, errno);
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
            return Failure{"the key file " + path_.string() + " is not a file of this user"};
        }
        // Someone widened the mode: take the key back to the user alone before using it.
        if ((info.st_mode & 077) != 0 && ::fchmod(fd.get(), 0600) != 0) {
            return os_failure("restrict the key file", path_, errno);
        }
        SecretKey key{};
        errno = 0;
        if (!read_exactly(fd.get(), key)) {
            if (errno != 0) return os_failure("read the key file", path_, errno);
            // Never replaced: secrets sealed with the old key would be lost for good.
            return Failure{"the key file " + path_.string() + " is damaged"};
        }
        return std::optional<SecretKey>{key};
    }

    Result<SecretKey> store(const SecretKey& key) override {
        if (auto failure = make_private_folder(folder_)) return Failure{*failure};
        // Written under a temporary name, then linked into place: the key file appears
        // whole or not at all, and link() never replaces a key another process stored.
        std::string temporary = (folder_ / ".secret.key.XXXXXX").string();
        FileDescriptor fd(::mkstemp(temporary.data()));  // mode 0600
        if (fd.get() < 0) return os_failure("create a key file in", folder_, errno);
        const bool written = ::fchmod(fd.get(), 0600) == 0 && write_all(fd.get(), key) &&
                             ::fsync(fd.get()) == 0 && ::close(fd.release()) == 0;
        const int write_error = errno;
        int link_error = 0;
        if (written && ::link(temporary.c_str(), path_.c_str()) != 0) link_error = errno;
        ::unlink(temporary.c_str());
        if (!written) return os_failure("write the key file", path_, write_error);
        if (link_error == EEXIST) {
            auto stored = load();
            if (!stored.ok()) return Failure{stored.error()};
            if (stored.value()) return *stored.value();
            link_error = ENOENT;
        }
        if (link_error != 0) return os_failure("write the key file", path_, link_error);
        return key;
    }

  private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
};

}  // namespace

std::unique_ptr<SecretKeyStore> make_key_file_store(std::filesystem::path folder) {
    return std::make_unique<KeyFileStore>(std::move(folder));
}

std::optional<std::filesystem::path> user_data_folder() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // The base directory rules ignore a relative value.
    if (data_home != nullptr && data_home[0] == '/')
        return std::filesystem::path(data_home) / "vintrel";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return std::nullopt;
    return std::filesystem::path(home) / ".local" / "share" / "vintrel";
}

}  // namespace vintrel
