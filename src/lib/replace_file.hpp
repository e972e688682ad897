#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vintrel {

// Writes the whole content of a new file into the descriptor it is given; returns the errno of
// a failure, or 0.
using FileFill = std::function<int(int fd)>;

// Creates or replaces the file at `path` with what `fill` writes, through a hidden part beside
// it (".NAME.NNNNNNNNNN.part", locked while written) that takes the target's name only once it
// is whole and closed: a failed save leaves what was at `path` as it was, and no part behind.
// A symbolic link at `path` is written through to its target; a file replaced keeps its mode
// (and owners, where the user may give them); a folder, a device or a pipe there is refused at
// once, never replaced or waited on. Parts of the same target that no save holds (a save that
// was killed) are removed first. Returns "Failed to write {path}: {reason}", or nothing.
std::optional<std::string> replace_file(const std::string& path, const FileFill& fill);

}  // namespace vintrel
