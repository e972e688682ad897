#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vintrel {

// Writes the whole content into the descriptor it is given (an empty file, at its start);
// returns the errno of a failure, or 0.
using FileFill = std::function<int(int fd)>;

// Creates or replaces the file at `path` with what `fill` writes, as the desktop's own save
// (GLib's g_file_replace) does.
// - The file there is opened for writing first: one the user may not write (write-protected,
//   another user's) is refused ("Permission denied") and left as it is. A symbolic link is
//   written through to its target and stays a link.
// - It is replaced by a new file (FilePart) that takes its name only once whole and closed,
//   so that a failed save (a full disk) leaves it whole, when it has no second name, the new
//   file can have its owners and mode, and the folder takes the new file.
// - Otherwise (a hard link, owners the user cannot give, a folder the user cannot write) it is
//   emptied and written in place, which keeps its owners, group and names; a write that fails
//   there (a full disk) leaves it emptied or cut short, as any plain write does.
// - Where nothing is, the new file takes the name once whole and only while it is free: a
//   failed save leaves nothing behind.
// A folder, a device or a pipe there is refused at once, never opened, replaced or waited on.
// No other file of the folder is ever removed or changed. Returns "Failed to write {path}:
// {reason}", or nothing.
std::optional<std::string> replace_file(const std::string& path, const FileFill& fill);

}  // namespace vintrel
