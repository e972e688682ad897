#pragma once

#include <cstdint>

namespace vintrel {

// What the disk under an open file offers a save that writes the file in place.
struct DiskRoom {
    // The file system writes every overwritten block anew (btrfs, ZFS, bcachefs): writing over
    // the old content takes as much room as the new content, and reserving space over blocks
    // the file already has reserves nothing.
    bool copy_on_write = false;
    // Bytes the user may still take on the file system.
    std::uint64_t free = 0;
    // Bytes of the file's blocks that no other file or snapshot shares: what emptying the file
    // gives back; 0 where the file system cannot tell.
    std::uint64_t held_alone = 0;
    // Bytes of the file's blocks that a copy shares (a reflinked copy, a snapshot): writing
    // over them takes new blocks on any file system.
    std::uint64_t shared = 0;
};

DiskRoom disk_room(int fd);

}  // namespace vintrel
