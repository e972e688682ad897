#include "write_in_place.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vintrel {
namespace {

// Makes room on the disk for `size` bytes of the file from its start, without changing a byte
// of what it holds (a longer file may show zeros past its old end until written). Returns the
// errno of a failure, or 0; 0 too where the file system cannot reserve space, and the write
// goes on without.
int reserve(int fd, off_t size) {
    if (size == 0) return 0;
    struct stat before {};
    if (::fstat(fd, &before) != 0) return errno;
    int result = 0;
    do result = ::fallocate(fd, 0, 0, size);
    while (result != 0 && errno == EINTR);
    if (result == 0) return 0;
    const int code = errno;
    if (code == EOPNOTSUPP || code == ENOSYS) return 0;
    // A reservation that failed part-way may have made the file longer: back to its old end.
    struct stat after {};
    if (::fstat(fd, &after) == 0 && after.st_size != before.st_size)
        (void)::ftruncate(fd, before.st_size);
    return code;
}

// Writes the content from the start and cuts what is left of the old one past it.
int write_over(int fd, const FileContent& content) {
    if (const int code = content.write(fd)) return code;
    const off_t written = ::lseek(fd, 0, SEEK_CUR);
    if (written < 0 || ::ftruncate(fd, written) != 0) return errno;
    return 0;
}

}  // namespace

int write_in_place(FileDescriptor target, const FileContent& content) {
    const int fd = target.get();
    const int flags = ::fcntl(fd, F_GETFL);
    int code = 0;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) code = errno;
    if (code == 0) code = reserve(fd, static_cast<off_t>(content.size));
    if (code == 0) code = write_over(fd, content);
    // On the disk before the save answers, as GLib syncs a file that was there.
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    // A late write error (full disk on a network file system) shows only at close.
    if (::close(target.release()) != 0 && code == 0) code = errno;
    return code;
}

}  // namespace vintrel
