// Saves onto mounts of their own: a small disk that fills up, and a file mounted over another.
// Each runs in a child process with mounts of its own, which go with it.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "disk_of_its_own.hpp"
#include "os_error.hpp"
#include "save_file.hpp"
#include "saving_as_user.hpp"
#include "temp_folder.hpp"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using test::as_user;
using test::cannot;
using test::cannot_here;
using test::make_file;
using test::make_folder;
using test::read_bytes;
using test::runs_of;
using test::user;
using test::user_group;
using test::with_own_mounts;

class SaveOnMounts : public test::TempFolder {};

// A file with two names is written in place; on a disk without room for the new content it
// keeps the old content whole under both names.
TEST_F(SaveOnMounts, AFullSmallDiskLeavesAFileWrittenInPlaceWhole) {
    const fs::path disk = folder_ / "disk";
    fs::create_directory(disk);
    const std::string path = (disk / "a.bin").string();
    const std::string old_content(std::size_t{300} * 1024, 'o');
    const auto answer = with_own_mounts([&]() -> std::string {
        if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
            return cannot_here + "a tmpfs: " + os_error_text(errno);
        std::ofstream(disk / "a.bin", std::ios::binary) << old_content;
        fs::create_hard_link(disk / "a.bin", disk / "b.bin");
        // The rest of the disk is taken: 424 KiB stay free, the new content needs 600 more.
        std::ofstream(disk / "other.bin", std::ios::binary)
            << std::string(std::size_t{300} * 1024, 'x');
        const auto saved = save_file(path, std::string(std::size_t{900} * 1024, 'n'));
        return saved.value_or("<saved>") + "; a.bin holds " + runs_of(read_bytes(disk / "a.bin")) +
               "; b.bin holds " + runs_of(read_bytes(disk / "b.bin"));
    });
    if (cannot(answer)) GTEST_SKIP() << answer->substr(cannot_here.size());
    EXPECT_EQ(answer.value_or("<nothing>"), "Failed to write " + path +
                                                ": No space left on device (os error 28)"
                                                "; a.bin holds 307200 'o'; b.bin holds 307200 'o'");
}

// A file mounted over the name (as sandboxes and containers do) cannot be renamed over: it is
// written in place, as a plain write would, and the mounted file gets the content.
TEST_F(SaveOnMounts, WritesAFileMountedOverTheNameInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to become another user";
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    const fs::path folder = folder_ / "box";
    make_folder(folder, user, user_group, 0755);
    make_file(folder / "data.json", "covered", user, user_group, 0644);
    make_file(folder / "outside.json", "old", user, user_group, 0640);
    const std::string path = (folder / "data.json").string();
    const auto answer = with_own_mounts([&]() -> std::string {
        const std::string outside = (folder / "outside.json").string();
        if (::mount(outside.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return cannot_here + "a bind mount: " + os_error_text(errno);
        const auto saved = as_user([&path] { return save_file(path, "new"); });
        return saved.value_or("<saved>") + "; data.json holds " + read_bytes(path) +
               "; outside.json holds " + read_bytes(outside);
    });
    if (cannot(answer)) GTEST_SKIP() << answer->substr(cannot_here.size());
    EXPECT_EQ(answer.value_or("<nothing>"), "<saved>; data.json holds new; outside.json holds new");
}

}  // namespace
}  // namespace vintrel
