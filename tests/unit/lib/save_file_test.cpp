/*
 * Checks save_file and replace_file against what a save meets in a folder: owners and modes that
 * differ from the user's, hard and symbolic links, files named like leftover parts, a full disk,
 * and a name taken while the content is written. Each case arranges a folder, notes its names,
 * saves, then compares the answer text, the names left, and each file's bytes, owners and mode.
 * Saves as the ordinary user go through as_user; those on a small disk run inside with_own_mounts,
 * and an answer starting with cannot_here skips the test. The writer handed to replace_file runs
 * during the write, which is where the tests look at the folder or take the name.
 */
#include "save_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "disk_of_its_own.hpp"
#include "file_descriptor.hpp"
#include "replace_file.hpp"
#include "saving_as_user.hpp"
#include "temp_folder.hpp"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using test::as_user;
using test::in_child;
using test::make_file;
using test::make_folder;
using test::names_in;
using test::other;
using test::read_bytes;
using test::refuse_unnamed_files;
using test::refusing_unnamed_files;
using test::runs_of;
using test::team;
using test::user;
using test::user_group;

// What a file of the folder holds after the save: its bytes (read through a link), owners
// and mode, and whether the name is a symbolic link.
struct Held {
    std::string name;
    std::string bytes;
    uid_t uid;
    gid_t gid;
    unsigned mode;
    bool link = false;
};

// Records one failure per mismatching field under the label "what: name", so a single case can
// report several wrong fields at once.
void expect_held(const fs::path& folder, const Held& held, const std::string& what) {
    const fs::path file = folder / held.name;
    const std::string label = what + ": " + held.name;
    struct stat info {};
    // stat follows a symbolic link, so owner, group and mode come from the file it points to; only
    // the is_symlink check looks at the name itself.
    if (::stat(file.c_str(), &info) != 0) {
        // A missing name ends the check here, since every other field would only repeat the same
        // failure.
        ADD_FAILURE() << label << " is gone";
        return;
    }
    EXPECT_EQ(read_bytes(file), held.bytes) << label;
    EXPECT_EQ(info.st_uid, held.uid) << label << ", its owner";
    EXPECT_EQ(info.st_gid, held.gid) << label << ", its group";
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits,
    // so 0100644 compares as 0644.
    EXPECT_EQ(info.st_mode & 07777U, held.mode) << label << ", its mode";
    EXPECT_EQ(fs::is_symlink(file), held.link) << label << ", a link or not";
}

struct SaveCase {
    const char* what;
    // Makes the folder and what it holds.
    std::function<void(const fs::path& folder)> arrange;
    // The reason of the failure, or nothing when "data.json" is saved.
    std::optional<std::string> reason;
    // Only the names listed here are checked for content and metadata; names that appeared or
    // vanished are caught separately by the comparison of name lists.
    std::vector<Held> after;
};

class SaveAsUser : public test::FolderForSavesAsUser {};

TEST_F(SaveAsUser, TreatsTheFilesThatWereThereAsTheDesktopsOwnSaveDoes) {
    // The text save_file reports after "Failed to write <path>: " when the user lacks the right to
    // change the file.
    const std::string refused = "Permission denied (os error 13)";
    const SaveCase cases[] = {
        {"a write-protected file of the user's",
         [](const fs::path& f) {
             make_folder(f, user, user_group, 0755);
             make_file(f / "data.json", "old", user, user_group, 0444);
         },
         refused,
         {{"data.json", "old", user, user_group, 0444}}},
        {"the superuser's file in the user's folder",
         [](const fs::path& f) {
             make_folder(f, user, user_group, 0755);
             make_file(f / "data.json", "old", 0, 0, 0644);
         },
         refused,
         {{"data.json", "old", 0, 0, 0644}}},
        {"the user's file in a folder they may not write",
         [](const fs::path& f) {
             // The folder is the superuser's, so no new file can be made beside data.json, yet the
             // save is expected to succeed and keep the owner, which needs writing into the
             // existing file.
             make_folder(f, 0, 0, 0755);
             make_file(f / "data.json", "old", user, user_group, 0644);
         },
         std::nullopt,
         {{"data.json", "new", user, user_group, 0644}}},
        {"another user's open file in a sticky folder",
         [](const fs::path& f) {
             make_folder(f, 0, 0, 01777);
             make_file(f / "data.json", "old", other, other, 0666);
         },
         std::nullopt,
         {{"data.json", "new", other, other, 0666}}},
        {"a file the user's team shares, in the user's folder",
         [](const fs::path& f) {
             make_folder(f, user, user_group, 0755);
             // Owner 0 and the team group must survive the save, so the content has to reach the
             // existing file rather than a new one the user would own.
             make_file(f / "data.json", "old", 0, team, 0664);
         },
         std::nullopt,
         {{"data.json", "new", 0, team, 0664}}},
        {"a file with a second name",
         [](const fs::path& f) {
             make_folder(f, user, user_group, 0755);
             make_file(f / "data.json", "old", user, user_group, 0644);
             fs::create_hard_link(f / "data.json", f / "copy.json");
         },
         std::nullopt,
         {{"data.json", "new", user, user_group, 0644},
          {"copy.json", "new", user, user_group, 0644}}},
        {"a symbolic link",
         [](const fs::path& f) {
             make_folder(f, user, user_group, 0755);
             make_file(f / "real.json", "old", user, user_group, 0640);
             fs::create_symlink("real.json", f / "data.json");
         },
         std::nullopt,
         {{"data.json", "new", user, user_group, 0640, true},
          {"real.json", "new", user, user_group, 0640}}},
        {"the user's own files named like parts, beside the file",
         [](const fs::path& f) {
             make_folder(f, user, user_group, 0755);
             make_file(f / "data.json", "old", user, user_group, 0600);
             // These names belong to the user and must keep their content and mode; the save may
             // not treat them as its own leftovers.
             make_file(f / ".data.json.2024.part", "mine", user, user_group, 0644);
             make_file(f / ".data.json.1.part", "mine too", user, user_group, 0444);
         },
         std::nullopt,
         {{"data.json", "new", user, user_group, 0600},
          {".data.json.2024.part", "mine", user, user_group, 0644},
          {".data.json.1.part", "mine too", user, user_group, 0444}}},
        // What worked before keeps working.
        {"the user's own file in their folder",
         [](const fs::path& f) {
             make_folder(f, user, user_group, 0755);
             make_file(f / "data.json", "old", user, user_group, 0640);
         },
         std::nullopt,
         {{"data.json", "new", user, user_group, 0640}}},
        {"a new file in the user's folder",
         [](const fs::path& f) { make_folder(f, user, user_group, 0755); },
         std::nullopt,
         {{"data.json", "new", user, user_group, 0644}}},
        {"a new file in a folder the user may not write",
         [](const fs::path& f) { make_folder(f, 0, 0, 0755); },
         refused,
         {}},
    };
    int number = 0;
    for (const auto& c : cases) {
        // Each case gets its own folder, 1, 2, 3 and so on, so files from one case never reach the
        // next.
        const fs::path folder = folder_ / std::to_string(++number);
        c.arrange(folder);
        const std::string path = (folder / "data.json").string();
        std::vector<std::string> names = names_in(folder);
        // A successful save into a folder without data.json must add exactly that one name; every
        // other case expects the names unchanged.
        if (!c.reason && !fs::exists(folder / "data.json")) names.emplace_back("data.json");
        // Sorted because the later check compares the whole list in order.
        std::sort(names.begin(), names.end());

        // value_or turns success into "<saved>" so one string comparison covers both outcomes,
        // e.g. "Failed to write …/11/data.json: Permission denied (os error 13)" for the last
        // case.
        const auto answer = as_user([&path] { return save_file(path, "new"); });
        EXPECT_EQ(answer.value_or("<saved>"),
                  c.reason ? "Failed to write " + path + ": " + *c.reason : "<saved>")
            << c.what;
        EXPECT_EQ(names_in(folder), names) << c.what << ": names came or went";
        for (const auto& held : c.after) expect_held(folder, held, c.what);
    }
}

class ReplaceFile : public test::TempFolder {};

// A save that is killed leaves only what it had named: nothing may have a name in the
// folder while the content is still being written.
TEST_F(ReplaceFile, NamesNothingNewWhileItWrites) {
    const fs::path target = folder_ / "data.json";
    const struct {
        const char* what;
        std::optional<std::string> before;
    } cases[] = {
        {"a new file", std::nullopt},
        {"a file replaced", "old"},
    };
    for (const auto& c : cases) {
        fs::remove(target);
        // The temporary stream writes and closes within this statement, so the old content is on
        // disk before the names are noted.
        if (c.before) std::ofstream(target, std::ios::binary) << *c.before;
        const std::vector<std::string> before = names_in(folder_);
        std::vector<std::string> while_writing;
        // The 3 given beside the writer is the length of "new".
        const auto failure = replace_file(
            target.string(), {3, [&](int fd) {
                                  // Taken from inside the writer, i.e. while the content is being
                                  // written, when no new name may yet be visible.
                                  while_writing = names_in(folder_);
                                  // The writer's return value is handed back to replace_file;
                                  // write_all's result decides whether it goes on.
                                  return write_all(
                                      fd, std::as_bytes(std::span(std::string_view("new"))));
                              }});
        EXPECT_EQ(failure, std::nullopt) << c.what;
        EXPECT_EQ(while_writing, before) << c.what;
        EXPECT_EQ(names_in(folder_), std::vector<std::string>{"data.json"}) << c.what;
        EXPECT_EQ(read_bytes(target), "new") << c.what;
    }
}

TEST_F(SaveAsUser, AFullDiskLeavesTheUsersOwnFileWholeAndNoNewFile) {
    const struct {
        const char* what;
        bool before;
        bool through_link;
        bool second_name;
        uid_t folder_owner;
    } cases[] = {
        {"the user's file", true, false, false, user},
        {"a link to the user's file", true, true, false, user},
        {"a new file", false, false, false, user},
        // Written in place.
        {"a file with a second name", true, false, true, user},
        {"the user's file in a folder they may not write", true, false, false, 0},
    };
    int number = 0;
    for (const auto& c : cases) {
        const fs::path disk = folder_ / std::to_string(++number);
        const fs::path folder = disk / "box";
        // Through the link case the content lives in real.json, so that is the file whose bytes
        // are checked.
        const fs::path real = folder / (c.through_link ? "real.json" : "data.json");
        const std::string path = (folder / "data.json").string();
        // What the save answered, then the folder's names and the file's content.
        const auto answer = test::with_own_mounts([&]() -> std::string {
            // A mount failure becomes the answer itself; the cannot_here check after the lambda
            // turns it into a skip.
            if (auto failed = test::mount_disk("tmpfs", disk, folder_)) return *failed;
            make_folder(folder, c.folder_owner, c.folder_owner, 0755);
            // 60000 bytes of 'o' against 80000 of 'n' with about 8 KiB free: the extra 20000 bytes
            // cannot fit, even after the old blocks are freed.
            if (c.before) make_file(real, std::string(60'000, 'o'), user, user_group, 0644);
            if (c.through_link) fs::create_symlink("real.json", folder / "data.json");
            // A second name makes the save write in place, so the old content must stay whole
            // without any copy to fall back on.
            if (c.second_name) fs::create_hard_link(real, folder / "copy.json");
            const std::vector<std::string> names = names_in(folder);
            // Less room than the new content needs beyond the old.
            test::fill_until(disk, 8 * 1024);
            const auto saved =
                as_user([&path] { return save_file(path, std::string(80'000, 'n')); });
            // A change in names adds "; names changed", which breaks the expected text, so a
            // leftover part fails the case just as wrong content does.
            return saved.value_or("<saved>") +
                   (names_in(folder) == names ? "" : "; names changed") + "; holds " +
                   runs_of(read_bytes(real));
        });
        if (test::cannot(answer)) GTEST_SKIP() << answer->substr(test::cannot_here.size());
        // A missing answer shows as "<nothing>", which never matches.
        EXPECT_EQ(answer.value_or("<nothing>"),
                  "Failed to write " + path + ": No space left on device (os error 28); holds " +
                      (c.before ? "60000 'o'" : "nothing"))
            << c.what;
    }
}

// Written in place, the file ends as long as the new content, whatever its old length.
TEST_F(ReplaceFile, WritesInPlaceToTheNewContentsLengthWhateverTheOldOne) {
    const fs::path target = folder_ / "data.json";
    const fs::path second = folder_ / "copy.json";
    const std::vector<std::string> olds = {"", "old", "older and longer", std::string(70'000, 'o')};
    const std::vector<std::string> contents = {"", "new", std::string(50'000, 'n')};
    for (const auto& before : olds) {
        for (const auto& content : contents) {
            const std::string label = runs_of(before) + " saved over with " + runs_of(content);
            fs::remove(target);
            fs::remove(second);
            // The old content is written and closed before the hard link is made, so both names
            // share it.
            std::ofstream(target, std::ios::binary) << before;
            fs::create_hard_link(target, second);
            // Runs as the test's own user; the hard link is what sends the save down the in-place
            // path, e.g. 70000 'o' saved over with "new" must end 3 bytes long.
            EXPECT_EQ(save_file(target.string(), content), std::nullopt) << label;
            EXPECT_EQ(runs_of(read_bytes(target)), runs_of(content)) << label;
            EXPECT_EQ(runs_of(read_bytes(second)), runs_of(content)) << label;
        }
    }
}

// Where the file system has no unnamed files, a hidden part stands in for them: the same whole
// file or nothing, and a name another took meanwhile is not taken from them.
TEST_F(ReplaceFile, KeepsAFileWholeOrMakesNoneWithAndWithoutUnnamedFiles) {
    // A small disk of its own, filled up for the rows that need a full one.
    const fs::path disk = folder_ / "disk";
    const fs::path target = disk / "data.json";
    const std::string no_room = "No space left on device (os error 28)";
    const struct {
        const char* what;
        std::optional<std::string> before;
        bool full_disk;
        bool taken_meanwhile;
        std::optional<std::string> reason;
        std::optional<std::string> after;
    } cases[] = {
        {"a new file", std::nullopt, false, false, std::nullopt, "new"},
        {"a file replaced", "old", false, false, std::nullopt, "new"},
        {"a new file on a full disk", std::nullopt, true, false, no_room, std::nullopt},
        {"a file replaced on a full disk", "old", true, false, no_room, "old"},
        {"a name another takes while the new file is written", std::nullopt, false, true,
         "File exists (os error 17)", "someone else's"},
    };
    // The second pass runs without unnamed files only where refusing_unnamed_files is set;
    // otherwise it repeats the pass with them.
    for (const bool unnamed : {true, !refusing_unnamed_files}) {
        for (const auto& c : cases) {
            const std::string label =
                std::string(unnamed ? "" : "without unnamed files, ") + c.what;
            // What the save answered, then the names on the disk and what the file holds.
            const auto answer = test::with_own_mounts([&]() -> std::string {
                if (auto failed = test::mount_disk("tmpfs", disk, folder_)) return *failed;
                if (c.before) std::ofstream(target, std::ios::binary) << *c.before;
                if (c.full_disk) test::fill_until(disk, 8 * 1024);
                // The filter is set up inside in_child, so the refusal applies to that child and
                // not to the rest of the test.
                const auto saved = in_child([&]() -> std::optional<std::string> {
                    if (!unnamed) {
                        if (!refuse_unnamed_files()) return "<no filter of system calls>";
                        // The filter is confirmed with an unnamed file of the test's own: only a
                        // failure with EOPNOTSUPP counts, and any other outcome returns a marker
                        // that cannot match the expected answer.
                        if (::open(disk.c_str(), O_TMPFILE | O_WRONLY, 0600) >= 0 ||
                            errno != EOPNOTSUPP)
                            return "<unnamed files are still made>";
                    }
                    // 60000 bytes cannot fit in the roughly 8 KiB left on a filled disk, while
                    // "new" always fits.
                    const std::string content = c.full_disk ? std::string(60'000, 'n') : "new";
                    return replace_file(target.string(),
                                        {content.size(), [&](int fd) {
                                             // Made while the save writes and the target does not
                                             // yet exist, so the save must fail with EEXIST and
                                             // leave this content under the name.
                                             if (c.taken_meanwhile)
                                                 std::ofstream(target) << "someone else's";
                                             return write_all(fd,
                                                              std::as_bytes(std::span(content)));
                                         }});
                });
                std::string names;
                // Names beginning with filler- are left out, so only data.json and any part the
                // save left behind remain.
                for (const auto& name : names_in(disk))
                    if (!name.starts_with("filler-")) names += " " + name;
                return saved.value_or("<saved>") + ";" + names + "; " +
                       (fs::exists(target) ? read_bytes(target) : "<none>");
            });
            if (test::cannot(answer)) GTEST_SKIP() << answer->substr(test::cannot_here.size());
            EXPECT_EQ(answer.value_or("<nothing>"),
                      (c.reason ? "Failed to write " + target.string() + ": " + *c.reason
                                : std::string("<saved>")) +
                          ";" + (c.after ? " data.json; " + *c.after : std::string("; <none>")))
                << label;
        }
    }
}

}  // namespace
}  // namespace vintrel
