#include "disk_room.hpp"

#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace vintrel {
namespace {

// The copy-on-write file systems by their statfs type.
constexpr std::array<__fsword_t, 3> copy_on_write_types = {
    0x9123683E,  // btrfs
    0x2FC12FC1,  // ZFS
    0xCA451A4E,  // bcachefs
};

// One call's worth of a file's extents: the map's head, then its extents.
constexpr std::size_t extents_per_call = 64;

// Counts the file's blocks into those it alone refers to and those it shares; nothing where the
// file system cannot list them (tmpfs), so that no room is counted on.
void count_blocks(int fd, DiskRoom& room) {
    std::vector<std::uint64_t> buffer(
        (sizeof(fiemap) + extents_per_call * sizeof(fiemap_extent)) / sizeof(std::uint64_t) + 1);
    auto* map = reinterpret_cast<fiemap*>(buffer.data());
    std::uint64_t alone = 0;
    std::uint64_t shared = 0;
    std::uint64_t from = 0;
    // A call per 64 extents; a file of a million extents is far past what a save meets.
    for (int calls = 0; calls < 16'384; ++calls) {
        std::fill(buffer.begin(), buffer.end(), 0);
        map->fm_start = from;
        map->fm_length = FIEMAP_MAX_OFFSET - from;
        map->fm_flags = FIEMAP_FLAG_SYNC;
        map->fm_extent_count = extents_per_call;
        if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0) return;
        const unsigned mapped = map->fm_mapped_extents;
        bool last = mapped == 0;
        for (unsigned i = 0; i < mapped && i < extents_per_call; ++i) {
            const fiemap_extent& extent = map->fm_extents[i];
            ((extent.fe_flags & FIEMAP_EXTENT_SHARED) != 0 ? shared : alone) += extent.fe_length;
            last = last || (extent.fe_flags & FIEMAP_EXTENT_LAST) != 0;
        }
        if (last) break;
        const fiemap_extent& end = map->fm_extents[mapped - 1];
        from = end.fe_logical + end.fe_length;
    }
    room.held_alone = alone;
    room.shared = shared;
}

}  // namespace

DiskRoom disk_room(int fd) {
    DiskRoom room;
    struct statvfs space {};
    if (::fstatvfs(fd, &space) == 0)
        room.free = static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
    struct statfs system {};
    if (::fstatfs(fd, &system) == 0) {
        for (const auto type : copy_on_write_types)
            if (system.f_type == type) room.copy_on_write = true;
    }
    count_blocks(fd, room);
    return room;
}

}  // namespace vintrel
