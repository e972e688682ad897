#include "write_in_place.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "disk_room.hpp"

namespace vintrel {
namespace {

int fallocate_retrying(int fd, int mode, off_t from, off_t length) {
    if (length <= 0) return 0;
    int result = 0;
    do result = ::fallocate(fd, mode, from, length);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// Reserves the holes of the file's first `size` bytes (all of them past its end), and nothing
// over blocks it has: XFS counts a reservation's whole range against the free room, however
// much of it the file already holds. The errno of a failure, or 0.
int reserve_holes(int fd, off_t size, off_t old_size) {
    const off_t held = std::min(size, old_size);
    off_t hole = ::lseek(fd, 0, SEEK_HOLE);
    // A hole and the data after it per round; a file of more holes is reserved whole past them.
    for (int rounds = 0; rounds < 4096 && hole >= 0 && hole < held; ++rounds) {
        off_t data = ::lseek(fd, hole, SEEK_DATA);
        if (data < 0 || data > held) data = held;
        if (const int code = fallocate_retrying(fd, FALLOC_FL_KEEP_SIZE, hole, data - hole))
            return code;
        hole = data < held ? ::lseek(fd, data, SEEK_HOLE) : held;
    }
    if (hole >= 0 && hole < held)
        return fallocate_retrying(fd, FALLOC_FL_KEEP_SIZE, hole, size - hole);
    return fallocate_retrying(fd, FALLOC_FL_KEEP_SIZE, old_size, size - old_size);
}

// Makes room on the disk for the file's first `size` bytes without changing its length or a
// byte it holds: blocks of its own where it shares them with a copy (a reflinked copy on XFS),
// so that writing over them needs no more room, and blocks for its holes and past its end. The
// errno of a failure, or 0; 0 too where the file system cannot reserve (NFS before 4.2, some
// FUSE file systems), and the write goes on without.
int reserve(int fd, off_t size, off_t old_size, const DiskRoom& room) {
    int code = 0;
    if (room.shared > 0)
        code = fallocate_retrying(fd, FALLOC_FL_KEEP_SIZE | FALLOC_FL_UNSHARE_RANGE, 0,
                                  std::min(size, old_size));
    if (code == 0 || code == EOPNOTSUPP || code == EINVAL) code = reserve_holes(fd, size, old_size);
    if (code == EOPNOTSUPP || code == ENOSYS) code = 0;
    // Looking for holes moved the file's position; the content is written from the start.
    if (code == 0 && ::lseek(fd, 0, SEEK_SET) != 0) code = errno;
    return code;
}

// Writes the content from the start and cuts what is left of the old one past it. Where it
// fails part-way, the file is cut back to its old length: the new content's start over the
// rest of the old, and no byte past the old end.
int write_over(int fd, const FileContent& content, off_t old_size, const DiskRoom& room) {
    int code = reserve(fd, static_cast<off_t>(content.size), old_size, room);
    if (code == 0) code = content.write(fd);
    if (code == 0) {
        const off_t written = ::lseek(fd, 0, SEEK_CUR);
        if (written < 0 || ::ftruncate(fd, written) != 0) code = errno;
    }
    // Also gives back what was reserved past the old end.
    if (code != 0) (void)::ftruncate(fd, old_size);
    return code;
}

// As the desktop saves in place: the file is emptied, then written. The one order that fits
// where the new content has room only once the old lets go of its blocks.
int write_emptied(int fd, const FileContent& content) {
    if (::ftruncate(fd, 0) != 0) return errno;
    return content.write(fd);
}

// The part of the old content from `from` to `to` where the file can be read, so that the
// part's end matches the file there; zeros where it cannot.
std::string old_bytes(int fd, off_t from, off_t to) {
    std::string bytes(static_cast<std::size_t>(to - from), '\0');
    FileDescriptor reader(
        ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC));
    if (!reader.valid()) return bytes;
    const ssize_t got = ::pread(reader.get(), bytes.data(), bytes.size(), from);
    if (got < 0) bytes.assign(bytes.size(), '\0');
    return bytes;
}

// Writes the content into the spare part, then has the file system put the part's blocks in
// place of the file's (a clone: it copies no data, and changes nothing of the file when it
// fails). A failure before the clone leaves the old content whole. Nothing where the part or
// the clone cannot be had here (a folder the user cannot write, files the file system will not
// clone between), and the caller writes over the file.
std::optional<int> write_through_clone(int fd, const FileContent& content, const struct stat& held,
                                       FilePart& spare) {
    if (spare.create(0600) != 0) return std::nullopt;
    if (const int code = content.write(spare.fd())) return code;
    const auto size = static_cast<off_t>(content.size);
    // A clone ends on a block boundary unless it ends both files. Over a longer file, the part
    // runs on to the block's end with the old bytes there, and the file is cut after.
    const off_t old_size = held.st_size;
    const off_t block = held.st_blksize > 0 ? held.st_blksize : 4096;
    const off_t block_end = (size + block - 1) / block * block;
    if (size < old_size && block_end != size) {
        const std::string tail = old_bytes(fd, size, std::min(block_end, old_size));
        if (const int code = write_all(spare.fd(), std::as_bytes(std::span(tail)))) return code;
    }
    if (::ioctl(fd, FICLONE, spare.fd()) != 0) {
        const int code = errno;
        if (code != EOPNOTSUPP && code != ENOTTY && code != EXDEV && code != EINVAL) return code;
        // Its blocks would take the room that writing over the file needs.
        spare.discard();
        return std::nullopt;
    }
    spare.discard();
    if (size < old_size && ::ftruncate(fd, size) != 0) return errno;
    return 0;
}

// What a copy-on-write file system needs beyond the content's own bytes: what its free count
// overstates near full (its reserve for its own records) and the records of the new blocks.
std::uint64_t headroom(std::uint64_t size) { return (std::uint64_t{2} << 20) + size / 64; }

// On a copy-on-write file system, where writing over a block takes a new one: the new content
// is cloned in where there is room for it beside the old, written over the old where the
// clone cannot be had, written into the emptied file where it fits only once the old lets go,
// and refused before a byte changes where it fits not even so.
int write_copy_on_write(int fd, const FileContent& content, const struct stat& held,
                        const DiskRoom& room, FilePart& spare) {
    const std::uint64_t needs = content.size + headroom(content.size);
    if (room.free >= needs) {
        if (auto cloned = write_through_clone(fd, content, held, spare)) return *cloned;
        return write_over(fd, content, held.st_size, room);
    }
    if (room.free + room.held_alone >= needs) return write_emptied(fd, content);
    return ENOSPC;
}

}  // namespace

int write_in_place(FileDescriptor target, const FileContent& content, FilePart& spare) {
    const int fd = target.get();
    const int flags = ::fcntl(fd, F_GETFL);
    int code = 0;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) code = errno;
    struct stat held {};
    if (code == 0 && ::fstat(fd, &held) != 0) code = errno;
    if (code == 0) {
        const DiskRoom room = disk_room(fd);
        code = room.copy_on_write ? write_copy_on_write(fd, content, held, room, spare)
                                  : write_over(fd, content, held.st_size, room);
    }
    // On the disk before the save answers, as GLib syncs a file that was there.
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    // A late write error (full disk on a network file system) shows only at close.
    if (::close(target.release()) != 0 && code == 0) code = errno;
    return code;
}

}  // namespace vintrel
