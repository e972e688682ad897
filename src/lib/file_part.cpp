#include "file_part.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <functional>
#include <random>
#include <string_view>
#include <utility>

namespace vintrel {
namespace {

constexpr std::size_t part_digits = 10;
constexpr std::string_view part_suffix = ".part";

// ".{name}.{digits}.part", the name cut short where the whole would pass the longest file
// name the system takes, never inside a character, so that the hidden name stays readable.
std::string hidden_name(const std::string& name, std::random_device& source) {
    const std::size_t room = NAME_MAX - 2 - part_digits - part_suffix.size();
    std::size_t cut = std::min(room, name.size());
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    std::string digits = std::to_string(source());
    digits.insert(0, part_digits - digits.size(), '0');
    return "." + name.substr(0, cut) + "." + digits + std::string(part_suffix);
}

// How open() says that the file system, or the kernel, makes no unnamed files.
bool no_unnamed_files(int code) { return code == EOPNOTSUPP || code == EISDIR || code == EINVAL; }

// The unnamed file as a path that linkat() can give a name.
std::string unnamed_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

FilePart::FilePart(std::string folder, std::string name)
    : folder_(std::move(folder)), name_(std::move(name)) {}

FilePart::~FilePart() { discard(); }

int FilePart::create(mode_t mode) {
    FileDescriptor file(
        ::open(folder_.empty() ? "." : folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (!file.valid()) {
        const int code = errno;
        return no_unnamed_files(code) ? create_named(mode) : code;
    }
    // Without /proc it could never be named.
    if (::access(unnamed_path(file.get()).c_str(), F_OK) != 0) return create_named(mode);
    fd_ = std::move(file);
    return 0;
}

int FilePart::create_named(mode_t mode) {
    return take_hidden_name([this, mode](const std::string& hidden) {
        fd_.reset(::open(hidden.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        return fd_.valid() ? 0 : errno;
    });
}

int FilePart::link_hidden() {
    const std::string unnamed = unnamed_path(fd_.get());
    return take_hidden_name([&unnamed](const std::string& hidden) {
        return ::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0
                   ? 0
                   : errno;
    });
}

int FilePart::take_hidden_name(const std::function<int(const std::string&)>& make) {
    std::random_device source;
    int code = EEXIST;
    for (int attempt = 0; attempt < 8 && code == EEXIST; ++attempt) {
        std::string hidden = folder_ + hidden_name(name_, source);
        code = make(hidden);
        if (code != 0) continue;
        // The file the name stands for, so that discard() removes that file and no other.
        struct stat info {};
        if (::fstat(fd_.get(), &info) != 0) {
            code = errno;
            ::unlink(hidden.c_str());
            return code;
        }
        hidden_ = std::move(hidden);
        device_ = info.st_dev;
        inode_ = info.st_ino;
        return 0;
    }
    return code;
}

int FilePart::give_free_name() {
    const std::string target = folder_ + name_;
    if (::renameat2(AT_FDCWD, hidden_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system that cannot rename so (NFS): a second link, which fails where the name is
    // taken, then the hidden name goes.
    if (::link(hidden_.c_str(), target.c_str()) == 0) {
        discard();
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP) return errno;
    // One without links either (FAT).
    return ::rename(hidden_.c_str(), target.c_str()) == 0 ? 0 : errno;
}

int FilePart::publish(bool replace) {
    // Over a file that was there, the content is on the disk before the name moves, as GLib
    // syncs: a power cut leaves the old file or the new one, never an empty one.
    int code = replace && ::fsync(fd_.get()) != 0 ? errno : 0;
    // The unnamed file is linked under a hidden name first: no call gives it a name that is
    // taken, and the close below must come before the target changes.
    if (code == 0 && hidden_.empty()) code = link_hidden();
    // A late write error (full disk on a network file system) shows only at close.
    if (::close(fd_.release()) != 0 && code == 0) code = errno;
    if (code == 0 && replace && ::rename(hidden_.c_str(), (folder_ + name_).c_str()) != 0)
        code = errno;
    if (code == 0 && !replace) code = give_free_name();
    if (code == 0)
        hidden_.clear();
    else
        discard();
    return code;
}

void FilePart::discard() {
    fd_.reset();
    if (hidden_.empty()) return;
    // Only the file this part made, never one put in its place since.
    struct stat named {};
    if (::lstat(hidden_.c_str(), &named) == 0 && named.st_dev == device_ && named.st_ino == inode_)
        ::unlink(hidden_.c_str());
    hidden_.clear();
}

}  // namespace vintrel
