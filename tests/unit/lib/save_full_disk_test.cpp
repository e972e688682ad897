// Saves in place (a file with a second name) onto real disks that are nearly full, of each
// kind a desktop meets: tmpfs, ext4, xfs and btrfs, which writes every block anew
// (copy-on-write). Each disk is made on an image file and mounted in a child process with
// mounts of its own; the saves run as an ordinary user.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "disk_of_its_own.hpp"
#include "file_descriptor.hpp"
#include "os_error.hpp"
#include "replace_file.hpp"
#include "save_file.hpp"
#include "saving_as_user.hpp"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using test::as_user;
using test::cannot;
using test::cannot_here;
using test::make_file;
using test::make_folder;
using test::megabytes;
using test::read_bytes;
using test::runs_of;
using test::user;
using test::user_group;

// A copy of `from` at `to` that shares its blocks (a reflink), as `cp --reflink` makes.
std::optional<std::string> clone_file(const fs::path& from, const fs::path& to) {
    FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    FileDescriptor copy(::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    if (!source.valid() || !copy.valid() || ::ioctl(copy.get(), FICLONE, source.get()) != 0)
        return cannot_here + "a cloned copy: " + os_error_text(errno);
    return std::nullopt;
}

// The answer of a save and what both names hold after it, then (on a line of its own, left
// out of the comparison) the room the disk had.
struct Outcome {
    std::string seen;
    std::string room;
};

Outcome outcome_of(const std::optional<std::string>& answer) {
    const std::string text = answer.value_or("<nothing>");
    const auto cut = text.find('\n');
    if (cut == std::string::npos) return {text, ""};
    return {text.substr(0, cut), text.substr(cut + 1)};
}

class SaveOnFullDisks : public test::FolderForSavesAsUser {};

// Saved wherever the desktop's own save (which empties the file, then writes it) saves; where
// the new content has no room even once the old lets go, refused before a byte changes; never
// a file that holds neither the old content nor the new.
TEST_F(SaveOnFullDisks, SavesWhereTheDesktopSavesAndElseKeepsTheOldContentWhole) {
    const struct {
        const char* kind;
        std::uint64_t old_mb;
        std::uint64_t new_mb;
        std::uint64_t room_mb;
        // The old content's blocks are shared with a cloned copy: emptying the file gives none
        // of them back.
        bool shared_with_a_copy;
        // The folder is the superuser's, so that the user can make no file there.
        bool closed_folder;
        bool saved;
    } cases[] = {
        {"btrfs", 12, 12, 20, false, false, true}, {"btrfs", 12, 12, 7, false, false, true},
        {"btrfs", 12, 16, 7, false, false, true},  {"btrfs", 12, 16, 3, false, false, false},
        {"btrfs", 12, 12, 7, true, false, false},  {"btrfs", 12, 12, 20, false, true, true},
        {"btrfs", 12, 16, 7, false, true, true},   {"xfs", 12, 12, 7, true, false, false},
        {"xfs", 12, 16, 7, false, false, true},    {"xfs", 12, 16, 3, false, false, false},
        {"ext4", 12, 16, 7, false, false, true},   {"ext4", 12, 16, 3, false, false, false},
        {"tmpfs", 12, 16, 7, false, false, true},  {"tmpfs", 12, 16, 3, false, false, false},
    };
    int number = 0;
    for (const auto& c : cases) {
        const std::string label = std::string(c.kind) + ", " + std::to_string(c.new_mb) +
                                  " MB over " + std::to_string(c.old_mb) + " MB with " +
                                  std::to_string(c.room_mb) + " MB free" +
                                  (c.shared_with_a_copy ? ", shared with a copy" : "") +
                                  (c.closed_folder ? ", in a closed folder" : "");
        const fs::path disk = folder_ / ("disk-" + std::to_string(++number));
        const fs::path box = disk / "box";
        const std::string path = (box / "a.bin").string();
        const auto answer = test::with_own_mounts([&]() -> std::string {
            if (auto failed = test::mount_disk(c.kind, disk, folder_)) return *failed;
            make_folder(box, c.closed_folder ? 0 : user, c.closed_folder ? 0 : user_group, 0755);
            make_file(box / "a.bin", std::string(c.old_mb * megabytes, 'o'), user, user_group,
                      0644);
            fs::create_hard_link(box / "a.bin", box / "b.bin");
            if (c.shared_with_a_copy) {
                if (auto failed = clone_file(box / "a.bin", disk / "copy.bin")) return *failed;
            }
            const std::uint64_t room = test::fill_until(disk, c.room_mb * megabytes);
            const auto saved =
                as_user([&] { return save_file(path, std::string(c.new_mb * megabytes, 'n')); });
            return saved.value_or("<saved>") + "; a.bin holds " + runs_of(read_bytes(path)) +
                   "; b.bin holds " + runs_of(read_bytes(box / "b.bin")) + "\n" +
                   std::to_string(room) + " bytes free before the save";
        });
        if (cannot(answer)) GTEST_SKIP() << answer->substr(cannot_here.size());
        const Outcome got = outcome_of(answer);
        const std::string held = std::to_string((c.saved ? c.new_mb : c.old_mb) * megabytes) +
                                 (c.saved ? " 'n'" : " 'o'");
        const std::string said =
            c.saved ? "<saved>"
                    : "Failed to write " + path + ": No space left on device (os error 28)";
        EXPECT_EQ(got.seen, said + "; a.bin holds " + held + "; b.bin holds " + held)
            << label << " (" << got.room << ")";
    }
}

// A save that fails part-way (an I/O error, a kept body that cannot be read) leaves no byte
// that neither content holds and no length that neither has; nor do readers see one while it
// writes. Where the disk can clone, the old content stays whole.
TEST_F(SaveOnFullDisks, AWriteThatFailsPartWayLeavesNoByteOfItsOwn) {
    const struct {
        const char* kind;
        const char* written;
        const char* after;
    } cases[] = {
        {"tmpfs", "NEW!", "NEW!LDOLD"}, {"tmpfs", "NEW!NEW!NEW!", "NEW!NEW!N"},
        {"ext4", "NEW!", "NEW!LDOLD"},  {"ext4", "NEW!NEW!NEW!", "NEW!NEW!N"},
        {"xfs", "NEW!", "NEW!LDOLD"},   {"xfs", "NEW!NEW!NEW!", "NEW!NEW!N"},
        {"btrfs", "NEW!", "OLDOLDOLD"}, {"btrfs", "NEW!NEW!NEW!", "OLDOLDOLD"},
    };
    int number = 0;
    for (const auto& c : cases) {
        const std::string label = std::string(c.kind) + ", failing after " + c.written;
        const fs::path disk = folder_ / ("disk-" + std::to_string(++number));
        const fs::path box = disk / "box";
        const std::string path = (box / "a.bin").string();
        const auto answer = test::with_own_mounts([&]() -> std::string {
            if (auto failed = test::mount_disk(c.kind, disk, folder_)) return *failed;
            make_folder(box, user, user_group, 0755);
            make_file(box / "a.bin", "OLDOLDOLD", user, user_group, 0644);
            fs::create_hard_link(box / "a.bin", box / "b.bin");
            std::string while_writing;
            const auto saved = as_user([&]() -> std::optional<std::string> {
                const auto failure = replace_file(
                    path, {20, [&](int fd) {
                               while_writing = read_bytes(path);
                               const std::string_view part(c.written);
                               if (const int code = write_all(fd, std::as_bytes(std::span(part))))
                                   return code;
                               return EIO;
                           }});
                // What a reader saw is said from the user's child.
                return failure.value_or("<saved>") + "; while writing " + runs_of(while_writing);
            });
            return saved.value_or("<nothing>") + "; a.bin holds " + runs_of(read_bytes(path)) +
                   "; b.bin holds " + runs_of(read_bytes(box / "b.bin"));
        });
        if (cannot(answer)) GTEST_SKIP() << answer->substr(cannot_here.size());
        const std::string held = runs_of(c.after);
        EXPECT_EQ(answer.value_or("<nothing>"),
                  "Failed to write " + path + ": Input/output error (os error 5)" +
                      "; while writing " + runs_of("OLDOLDOLD") + "; a.bin holds " + held +
                      "; b.bin holds " + held)
            << label;
    }
}

// Written in place, the file ends as long as the new content, whatever its old length: across
// block boundaries, where a clone must end on one.
TEST_F(SaveOnFullDisks, WritesInPlaceToTheNewContentsLengthOnEveryKindOfDisk) {
    const std::vector<std::string> olds = {"", "old", std::string(4096, 'o'),
                                           std::string(8197, 'o'), std::string(70'000, 'o')};
    const std::vector<std::string> contents = {"", "new", std::string(4096, 'n'),
                                               std::string(4100, 'n'), std::string(50'000, 'n')};
    for (const char* kind : {"tmpfs", "ext4", "xfs", "btrfs"}) {
        const fs::path disk = folder_ / kind;
        const fs::path box = disk / "box";
        // Each save that went wrong, one a line; nothing when all went right.
        const auto answer = test::with_own_mounts([&]() -> std::string {
            if (auto failed = test::mount_disk(kind, disk, folder_)) return *failed;
            make_folder(box, user, user_group, 0755);
            std::string wrong;
            for (const auto& before : olds) {
                for (const auto& content : contents) {
                    make_file(box / "a.bin", before, user, user_group, 0644);
                    fs::remove(box / "b.bin");
                    fs::create_hard_link(box / "a.bin", box / "b.bin");
                    const auto saved =
                        as_user([&] { return save_file((box / "a.bin").string(), content); });
                    const std::string a = read_bytes(box / "a.bin");
                    const std::string b = read_bytes(box / "b.bin");
                    if (!saved && a == content && b == content) continue;
                    wrong += runs_of(before) + " saved over with " + runs_of(content) + ": " +
                             saved.value_or("<saved>") + "; holds " + runs_of(a) + "\n";
                }
            }
            return wrong;
        });
        if (cannot(answer)) GTEST_SKIP() << answer->substr(cannot_here.size());
        EXPECT_EQ(answer.value_or(""), "") << kind;
    }
}

}  // namespace
}  // namespace vintrel
