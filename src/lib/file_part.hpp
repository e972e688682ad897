#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "file_descriptor.hpp"

namespace vintrel {

// A new file in a folder that takes its name there only once it is whole. It is made unnamed
// (O_TMPFILE), so that a save killed half-way leaves nothing behind; where the file system has
// no unnamed files, it is a hidden part ".NAME.NNNNNNNNNN.part" beside the name (NAME cut short
// to keep it within 255 bytes), which a killed save does leave. A part never named is dropped
// when its owner goes; nothing else in the folder is ever removed.
class FilePart {
  public:
    // `folder` ends in a slash, or is empty for the current folder.
    FilePart(std::string folder, std::string name);
    FilePart(const FilePart&) = delete;
    FilePart& operator=(const FilePart&) = delete;
    FilePart(FilePart&&) = delete;
    FilePart& operator=(FilePart&&) = delete;
    ~FilePart();

    // Makes the file, with `mode` (less the umask), open for reading too: a clone reads its
    // blocks. Returns the errno of a failure, or 0.
    int create(mode_t mode);
    [[nodiscard]] int fd() const { return fd_.get(); }

    // Closes the file and gives it the name: over the file there when `replace` (synced to
    // the disk first), otherwise only where the name is free (EEXIST when it is not). Returns the
    // errno of a failure (a late write error shows at close), or 0; the part is dropped on failure.
    int publish(bool replace);

    // Drops the part, if it is not named yet.
    void discard();

  private:
    int create_named(mode_t mode);
    int link_hidden();
    // Gives the part a fresh hidden name by `make` (the errno of a failure, or 0), trying
    // another name where one is taken, and notes the file it names.
    int take_hidden_name(const std::function<int(const std::string&)>& make);
    int give_free_name();

    std::string folder_;
    std::string name_;
    FileDescriptor fd_;
    // The hidden name the part has in the folder, while it has one, and the file it names.
    std::string hidden_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace vintrel
