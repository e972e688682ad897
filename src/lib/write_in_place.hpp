#pragma once

#include "file_descriptor.hpp"
#include "file_part.hpp"
#include "replace_file.hpp"

namespace vintrel {

// Writes `content` over the file opened as `target` (for writing) and closes it, keeping the
// file itself: its owners, names, access list and attributes. `spare` is a part not yet made
// in the file's folder, which a copy-on-write disk uses to hold the new content before it
// takes the file's place. Returns the errno of a failure, or 0. The orders it writes in, and
// what each leaves after a failure, are in replace_file.hpp.
int write_in_place(FileDescriptor target, const FileContent& content, FilePart& spare);

}  // namespace vintrel
