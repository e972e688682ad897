#pragma once

#include "file_descriptor.hpp"
#include "replace_file.hpp"

namespace vintrel {

// Writes `content` over the file opened as `target` (for writing) and closes it, keeping the
// file itself: its owners, names, access list and attributes. The new length is reserved
// first, so that a disk without room for it fails before the old content changes; then the
// content is written over the old from the start, the file is cut to the length written and
// synced to the disk. Returns the errno of a failure, or 0. replace_file.hpp says what
// remains where space cannot be reserved.
int write_in_place(FileDescriptor target, const FileContent& content);

}  // namespace vintrel
