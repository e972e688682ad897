#include "replace_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "file_descriptor.hpp"
#include "os_error.hpp"
#include "result.hpp"

namespace vintrel {
namespace {

std::string write_failed(const std::string& path, int code) {
    return "Failed to write " + path + ": " + os_error_text(code);
}

// Parts are named ".{name}.{digits}.part" beside the target, the name cut short where the
// whole would pass the longest file name the system takes.
constexpr std::size_t longest_name = NAME_MAX;
constexpr std::size_t part_digits = 10;
constexpr std::string_view part_suffix = ".part";

// The folder part of `path` (with its slash, or empty) and the name after it.
std::pair<std::string, std::string> split_path(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// What every part of the file `name` begins with.
std::string part_prefix(const std::string& name) {
    const std::size_t room = longest_name - 2 - part_digits - part_suffix.size();
    std::size_t cut = std::min(room, name.size());
    // Never inside a character, so that the hidden name stays readable text.
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return "." + name.substr(0, cut) + ".";
}

// True for a part of a save to the file with that prefix; the digits of a part left by an
// earlier version of this program were not padded.
bool is_part_named(std::string_view candidate, std::string_view prefix) {
    if (!candidate.starts_with(prefix) || !candidate.ends_with(part_suffix)) return false;
    const std::string_view digits =
        candidate.substr(prefix.size(), candidate.size() - prefix.size() - part_suffix.size());
    return !digits.empty() && digits.size() <= part_digits &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Where a write to `path` lands: a symbolic link at the end is followed, as opening the path
// for writing would, so that the link stays and its target gets the bytes.
Result<std::string> landing_path(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return Failure{os_error_text(errno)};
        target.resize(static_cast<std::size_t>(length));
        if (target.starts_with('/'))
            path = std::move(target);
        else
            path = split_path(path).first.append(target);
    }
    return Failure{os_error_text(ELOOP)};
}

// The failure text for a save to `path` where something of `mode` stands that is no regular
// file, or nothing when it is one.
std::optional<std::string> not_a_file_failure(const std::string& path, mode_t mode) {
    if (S_ISREG(mode)) return std::nullopt;
    if (S_ISDIR(mode)) return write_failed(path, EISDIR);
    return "Failed to write " + path + ": not a regular file";
}

// Removes parts with that prefix that no save is writing: a save holds a lock on its part, so
// one whose lock is free was left by a save that was killed.
void remove_stale_parts(const std::string& folder, const std::string& prefix) {
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr) return;
    const int folder_fd = ::dirfd(listing);
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(listing)) {
        if (is_part_named(entry->d_name, prefix)) stale.emplace_back(entry->d_name);
    }
    for (const auto& name : stale) {
        const FileDescriptor part(
            ::openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat held {};
        struct stat named {};
        if (!part.valid() || ::fstat(part.get(), &held) != 0 || !S_ISREG(held.st_mode) ||
            held.st_uid != ::geteuid() || ::flock(part.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the very file that was checked, not one put in its place since.
        if (::fstatat(folder_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlinkat(folder_fd, name.c_str(), 0);
    }
    ::closedir(listing);
}

// A new part for the target, locked while it is written. Returns it and its path, or the
// errno of the failure.
std::variant<std::pair<FileDescriptor, std::string>, int> create_part(const std::string& folder,
                                                                      const std::string& prefix,
                                                                      mode_t mode) {
    std::random_device source;
    int code = EEXIST;
    for (int attempt = 0; attempt < 8 && code == EEXIST; ++attempt) {
        std::string digits = std::to_string(source());
        digits.insert(0, part_digits - digits.size(), '0');
        std::string path = folder;
        path.append(prefix).append(digits).append(part_suffix);
        FileDescriptor part(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (!part.valid()) {
            code = errno;
            continue;
        }
        // Where the file system has no locks the part goes unlocked; one that another save
        // took for stale between its making and its locking is given up.
        struct stat info {};
        const bool taken = ::flock(part.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (!taken && ::fstat(part.get(), &info) == 0 && info.st_nlink > 0)
            return std::pair{std::move(part), std::move(path)};
    }
    return code;
}

// Fills the part `to` and gives it the target's name, with the mode and owners of the file it
// replaces (`existing`, when there is one). Returns the errno of a failure, or 0; a part that
// failed is removed.
int fill_and_rename(const FileFill& fill, FileDescriptor& to, const std::string& temporary,
                    const std::string& target, const struct stat* existing) {
    int code = fill(to.get());
    if (code == 0 && existing != nullptr) {
        if (::fchmod(to.get(), existing->st_mode & 07777) != 0) code = errno;
        // Owners only the superuser may give; for anyone else the file is theirs, as it was.
        if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid())
            (void)::fchown(to.get(), existing->st_uid, existing->st_gid);
    }
    // The part stays locked through this second descriptor until it has its name: closing
    // the first one would free the lock for another save to take the part for stale.
    const FileDescriptor lock(::fcntl(to.get(), F_DUPFD_CLOEXEC, 0));
    // A late write error (full disk on a network file system) shows only at close.
    if (::close(to.release()) != 0 && code == 0) code = errno;
    if (code == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) code = errno;
    if (code != 0) ::unlink(temporary.c_str());
    return code;
}

}  // namespace

std::optional<std::string> replace_file(const std::string& path, const FileFill& fill) {
    // The system would read the path only up to a NUL and write somewhere else.
    if (path.find('\0') != std::string::npos)
        return "Failed to write " + path + ": file name contained an unexpected NUL byte";
    // What the system answers for these names when they are opened for writing.
    if (path.empty()) return write_failed(path, ENOENT);
    if (path.back() == '/') return write_failed(path, EISDIR);
    auto landing = landing_path(path);
    if (!landing.ok()) return "Failed to write " + path + ": " + landing.error();
    const auto [folder, name] = split_path(landing.value());
    if (name.empty()) return write_failed(path, EISDIR);

    // A file replaced keeps its mode and owners, as one written over in place would; a new
    // one gets the mode the user's umask gives.
    struct stat existing {};
    const bool replaces = ::stat(landing.value().c_str(), &existing) == 0;
    // A folder, a device or a pipe is never replaced by a file.
    if (replaces) {
        if (auto refused = not_a_file_failure(path, existing.st_mode)) return refused;
    }
    const std::string prefix = part_prefix(name);
    remove_stale_parts(folder, prefix);
    auto created = create_part(folder, prefix, replaces ? 0600 : 0666);
    if (const int* code = std::get_if<int>(&created)) return write_failed(path, *code);
    auto& [to, temporary] = std::get<0>(created);

    if (const int code =
            fill_and_rename(fill, to, temporary, landing.value(), replaces ? &existing : nullptr))
        return write_failed(path, code);
    return std::nullopt;
}

}  // namespace vintrel
