#pragma once

#include <sys/stat.h>

namespace vintrel {

// Gives the new file `to` what says who may read and write the file `from` (whose fstat is
// `from_info`) and what is noted on it: its owners, its mode, and every extended attribute
// the user can list, its access list (system.posix_acl_access) and user.* ones among them.
// True only when `to` now has exactly these, no more and no fewer, as read back from it: only
// then does putting `to` in the place of `from` change nothing but the content. False where
// the user may not give them (another user's file, a group the user is not in, a capability),
// where one cannot be read (a user.* attribute of a file the user may not read), and where
// the new file has one the old lacks (an access list the folder's default list gave it).
// Attributes the user cannot list (trusted.*, which only the superuser sees) are not seen.
bool carry_access(int from, const struct stat& from_info, int to);

}  // namespace vintrel
