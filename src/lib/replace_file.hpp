#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vintrel {

// What a save writes: `size` bytes, which `write` writes into the descriptor it is given from
// its position on (the start of the file), returning the errno of a failure, or 0.
struct FileContent {
    std::uint64_t size = 0;
    std::function<int(int fd)> write;
};

// Creates or replaces the file at `path` with `content`. These are the rules of every save
// (save_file, save_kept_body); the other places that speak of them point here.
//
// Where the bytes go:
// - A symbolic link at the end of the path is followed hop by hop and its target gets the
//   bytes; the link stays (landing_path). A link in a sticky folder everyone may write (as
//   /tmp) that neither the user nor the folder's owner owns is not followed: the save is
//   refused ("Permission denied") and nothing is written, as the kernel does when
//   fs.protected_symlinks is 1, whatever that setting is here.
// - The file there is opened for writing first (never through a link put there since): one
//   the user may not write (write-protected, another user's) is refused ("Permission denied")
//   and left as it is. A folder, a device or a pipe is refused at once, never opened,
//   replaced or waited on.
//
// How a file that was there is written:
// - Replaced by a new file (FilePart), which takes its name only once whole, synced to the
//   disk and closed: a failed save (a full disk) leaves the old file whole, and a power cut
//   leaves the old file or the new one, never an empty one. Only where the new file changes
//   nothing but the content: the file has no second name and no file system is mounted on it,
//   the folder takes the new file, and the new file carries exactly the old one's owners,
//   mode, access list and other extended attributes (carry_access compares what the new file
//   has, once given them, with what the old one has).
// - Otherwise written in place (write_in_place), which keeps the file, its owners, names,
//   access list and attributes: a second name (hard link); a file mounted over the name (a
//   rename there fails with "Device or resource busy"); owners the user cannot give (a team's
//   shared file, another user's in a sticky folder); an attribute the user cannot read or
//   give; an access list the new file would have and the old has not (a folder with a
//   default access list); a folder the user cannot write. How it is written depends on the
//   disk (write_in_place, with disk_room):
//   - Where a block is written over in place (ext4, XFS, tmpfs): the holes of the new length
//     and what lies past the old end are reserved first (fallocate, keeping the length), and
//     blocks shared with a copy (a reflinked copy on XFS) are made the file's own, so that a
//     disk without room fails ("No space left on device") with the old content whole; then the
//     content is written over the old, the file cut to its length and synced. A failure
//     part-way (an I/O error, a kept body that cannot be read) cuts the file back to its old
//     length: the new content's start over the rest of the old, never a zero or a length that
//     neither content has. Where space cannot be reserved (NFS before 4.2, some FUSE file
//     systems), a full disk fails part-way too, with the same outcome.
//   - Where every block written takes a new one (copy-on-write: btrfs, ZFS, bcachefs), the room
//     is weighed first (statvfs, and the file's blocks that no copy or snapshot shares). With
//     room for the new content beside the old, it is written into an unnamed file of the same
//     folder and cloned onto the file (FICLONE): any failure leaves the old content whole. Where
//     the folder takes no new file (the user cannot write it) or the files cannot be cloned,
//     the content is written over the old as above. With room only once the old content lets
//     go of its blocks, the file is emptied and written, as the desktop does: the one order
//     that fits, where a failure part-way leaves the new content's start. With no room even
//     so, the save fails ("No space left on device") before a byte changes. The room is an
//     estimate: 2 MiB and 1/64 of the content are kept beyond it for the file system's own
//     records.
//   A power cut while it writes may leave the new content's start over the rest of the old.
//
// A file that was not there:
// - The new file takes the name once whole, and only while it is free ("File exists" where
//   another took it meanwhile): a failed save leaves nothing. It is not synced, as GLib does
//   not sync a new file: a power cut soon after may leave it empty or missing, but no other
//   file is lost.
//
// No other file of the folder is ever removed or changed. Returns "Failed to write {path}:
// {reason}", {reason} the system's message and " (os error N)", or nothing.
//
// Where this departs from the desktop's own save (GLib's g_file_replace), which it follows
// otherwise (opened first, refused where not writable, in place where owners or mode would
// change or another name shares the file, synced before renaming over a file that was there):
// - it replaces a link's target by a new file, where GLib writes through the link in place;
// - its new file is unnamed (O_TMPFILE) until whole, so a killed save leaves nothing, where
//   GLib's ".goutputstream-XXXXXX" stays behind; only a file system without unnamed files
//   gets a hidden ".NAME.NNNNNNNNNN.part" (FilePart);
// - a new file is named only once whole and never over another's, where GLib creates it
//   under its name at once;
// - it compares access lists and extended attributes as well as owners and mode;
// - it writes a file mounted over the name in place, where GLib fails ("Device or resource
//   busy");
// - its in-place write reserves the space, or on a copy-on-write disk clones the new content
//   in, before it changes anything, and cuts the file at the end, where GLib empties the file
//   first (it too empties it first on a copy-on-write disk whose room the old content holds);
// - it refuses a link planted in a sticky folder whatever fs.protected_symlinks says, where
//   GLib leaves that to the kernel.
std::optional<std::string> replace_file(const std::string& path, const FileContent& content);

}  // namespace vintrel
