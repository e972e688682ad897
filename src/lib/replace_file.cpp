#include "replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

#include "file_descriptor.hpp"
#include "file_part.hpp"
#include "os_error.hpp"
#include "result.hpp"

namespace vintrel {
namespace {

std::string write_failed(const std::string& path, int code) {
    return "Failed to write " + path + ": " + os_error_text(code);
}

// The folder part of `path` (with its slash, or empty) and the name after it.
std::pair<std::string, std::string> split_path(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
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

// True when the new file `fd` now has the owners and mode of the file it replaces: only then
// does replacing that file change nothing but its content. Owners that only the superuser may
// give (another user's file, a group the user is not in) are refused here.
bool takes_owners_and_mode(int fd, const struct stat& old) {
    (void)::fchown(fd, old.st_uid, old.st_gid);
    // After the owners, which take away the set-id bits.
    (void)::fchmod(fd, old.st_mode & 07777);
    struct stat now {};
    return ::fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
           (now.st_mode & 07777) == (old.st_mode & 07777);
}

// True when the file opened as `target` (`held`) may be replaced by a new one: it is the
// file named at `landing`, and no other name shares it.
bool replaceable(const struct stat& held, const std::string& landing) {
    struct stat named {};
    return held.st_nlink == 1 && ::lstat(landing.c_str(), &named) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// Empties the opened file and writes it through the same descriptor, as a plain write does.
int write_in_place(FileDescriptor target, const FileFill& fill) {
    const int flags = ::fcntl(target.get(), F_GETFL);
    int code = 0;
    if (flags < 0 || ::fcntl(target.get(), F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        ::ftruncate(target.get(), 0) != 0)
        code = errno;
    if (code == 0) code = fill(target.get());
    // A late write error (full disk on a network file system) shows only at close.
    if (::close(target.release()) != 0 && code == 0) code = errno;
    return code;
}

// Fills the new file and gives it the target's name; the errno of a failure, or 0.
int fill_and_publish(FilePart& part, const FileFill& fill, bool replace) {
    if (const int code = fill(part.fd())) return code;
    return part.publish(replace);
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

    // A folder, a device or a pipe is refused before it is opened: opening one may wait or
    // act on the device.
    struct stat seen {};
    if (::stat(path.c_str(), &seen) == 0) {
        if (auto refused = not_a_file_failure(path, seen.st_mode)) return refused;
    }
    FilePart part(folder, name);
    // Opened for writing first, through a link as any write goes: the system says whether the
    // user may write the file. Never waiting on a pipe put there since.
    FileDescriptor target(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!target.valid()) {
        if (errno != ENOENT) return write_failed(path, errno);
        // Nothing there: a new file, named only once whole.
        if (const int code = part.create(0666)) return write_failed(path, code);
        if (const int code = fill_and_publish(part, fill, false)) return write_failed(path, code);
        return std::nullopt;
    }
    struct stat held {};
    if (::fstat(target.get(), &held) != 0) return write_failed(path, errno);
    if (auto refused = not_a_file_failure(path, held.st_mode)) return refused;

    // Replaced whole where a new file can stand in for it unseen; otherwise (another name
    // shares it, owners the user cannot give, a folder the user cannot write) written in place.
    if (replaceable(held, landing.value()) && part.create(0600) == 0) {
        if (takes_owners_and_mode(part.fd(), held)) {
            target.reset();
            if (const int code = fill_and_publish(part, fill, true))
                return write_failed(path, code);
            return std::nullopt;
        }
        part.discard();
    }
    if (const int code = write_in_place(std::move(target), fill)) return write_failed(path, code);
    return std::nullopt;
}

}  // namespace vintrel
