/*
 * Checks make_private_folder on a fresh root under the temp directory, which is left at 0755 so
 * any change to it would show. New folders, and the parents created for them, end at 0700 even
 * under a zero umask. An existing 0755 folder is narrowed to 0700 with its files kept. A plain
 * file, a symbolic link or a folder owned by another user yields an error message, and what it
 * names keeps its old mode.
 */
#include "private_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace vintrel {
namespace {

namespace fs = std::filesystem;

// Keeps only the permission bits, so a folder compares against 0700 directly; a failed stat fails
// the test and, from the zeroed struct, yields 0.
unsigned mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777U;
}

class PrivateFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps the roots of separate test processes apart; each test
        // in one process reuses the name after TearDown has removed it.
        root_ = fs::temp_directory_path() / ("vintrel-private-" + std::to_string(::getpid()));
        fs::create_directories(root_);
        ::chmod(root_.c_str(), 0755);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(PrivateFolder, NewFoldersAndTheirMissingParentsAreForTheUserAlone) {
    const mode_t before = ::umask(0);  // the widest umask: the mode must not depend on it
    const auto folder = root_ / "share" / "vintrel";
    const auto failure = make_private_folder(folder);
    ::umask(before);
    ASSERT_FALSE(failure) << *failure;
    EXPECT_EQ(mode_of(root_ / "share"), 0700U);
    EXPECT_EQ(mode_of(folder), 0700U);
    EXPECT_EQ(mode_of(root_), 0755U) << "an existing parent is not ours to change";
}

TEST_F(PrivateFolder, AnExistingOpenFolderIsTakenBackWithItsContent) {
    const auto folder = root_ / "vintrel";
    fs::create_directories(folder / "storage");
    ::chmod(folder.c_str(), 0755);
    std::ofstream(folder / "storage" / "local.db") << "kept";

    ASSERT_FALSE(make_private_folder(folder));
    EXPECT_EQ(mode_of(folder), 0700U);
    std::ifstream kept(folder / "storage" / "local.db");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "kept");
}

TEST_F(PrivateFolder, AFileInTheWayFailsWithTheSystemReason) {
    const auto file = root_ / "vintrel";
    std::ofstream(file) << "x";
    // The message joins the path with the system's error text and number; the second call shows
    // that a path below the file fails the same way.
    EXPECT_EQ(make_private_folder(file).value_or("<none>"),
              "cannot create the folder " + file.string() + ": Not a directory (os error 20)");
    EXPECT_EQ(make_private_folder(file / "below").value_or("<none>"),
              "cannot create the folder " + (file / "below").string() +
                  ": Not a directory (os error 20)");
}

TEST_F(PrivateFolder, ALinkOrAFolderOfAnotherUserIsRefusedAndLeftAsItIs) {
    // Where the link leads is left open and untouched: nothing kept there would be private.
    const auto elsewhere = root_ / "elsewhere";
    fs::create_directories(elsewhere);
    ::chmod(elsewhere.c_str(), 0755);
    const auto link = root_ / "kept-replies";
    fs::create_directory_symlink(elsewhere, link);
    EXPECT_EQ(make_private_folder(link).value_or("<none>"),
              "cannot use the folder " + link.string() + ": it is a symbolic link");
    EXPECT_FALSE(open_private_folder(link / "").ok()) << "nor through a trailing slash";
    EXPECT_EQ(mode_of(elsewhere), 0755U);

    // As the superuser a folder is handed to "nobody"; otherwise the root folder is another's.
    fs::path foreign = "/";
    if (::geteuid() == 0) {
        foreign = root_ / "foreign";
        fs::create_directories(foreign);
        ::chmod(foreign.c_str(), 0755);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    }
    EXPECT_EQ(make_private_folder(foreign).value_or("<none>"),
              "cannot use the folder " + foreign.string() + ": it belongs to another user");
    EXPECT_EQ(mode_of(foreign), 0755U);
}

}  // namespace
}  // namespace vintrel
