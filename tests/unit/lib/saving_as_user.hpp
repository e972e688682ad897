#pragma once

// What the save tests share: files and folders made with given owners, and a save run in a
// child process as an ordinary user, with mounts of its own, or without unnamed files.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>

#include "file_descriptor.hpp"
#include "temp_folder.hpp"

namespace vintrel::test {

// The ordinary user the saves run as ("nobody"), a team they belong to besides their own
// group, and two other users.
constexpr uid_t user = 65534;
constexpr gid_t user_group = 65534;
constexpr gid_t team = 4242;
constexpr uid_t other = 4243;
constexpr uid_t third = 4244;

// Made by the superuser, with the owners and mode given.
inline void make_folder(const std::filesystem::path& path, uid_t uid, gid_t gid, mode_t mode) {
    std::filesystem::create_directory(path);
    EXPECT_EQ(::chown(path.c_str(), uid, gid), 0) << path;
    EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

inline void make_file(const std::filesystem::path& path, const std::string& bytes, uid_t uid,
                      gid_t gid, mode_t mode) {
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(::chown(path.c_str(), uid, gid), 0) << path;
    EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// A symbolic link at `path` to `target`, owned by `uid`.
inline void make_link(const std::filesystem::path& path, const std::string& target, uid_t uid) {
    std::filesystem::create_symlink(target, path);
    EXPECT_EQ(::lchown(path.c_str(), uid, uid), 0) << path;
}

// What a child says when the test cannot be done here; the test is then skipped with it.
inline const std::string cannot_here = "<cannot here> ";

// Runs `act` in a child process, so that what it changes of the process (its user, its
// limits, its filter of system calls, its mounts) ends with it, and hands back what it
// answered.
inline std::optional<std::string> in_child(const std::function<std::optional<std::string>()>& act) {
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0) return "<no pipe>";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const auto failure = act();
        const std::string said = failure ? "!" + *failure : "=";
        (void)write_all(ends[1], std::as_bytes(std::span(said)));
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string said;
    char buffer[4096];
    // Until the child ends (its end of the pipe closes), or it is silent for 30 s.
    for (int reads = 0; reads < 1000; ++reads) {
        pollfd ready{ends[0], POLLIN, 0};
        if (::poll(&ready, 1, 30'000) != 1) break;
        const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
        if (got <= 0) break;
        said.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(ends[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    if (said == "=") return std::nullopt;
    if (said.empty()) return "<no answer from the child>";
    return said.substr(1);
}

// Becomes `uid` with the group of the same number and `team` besides; false where it cannot.
inline bool become(uid_t uid) {
    const gid_t groups[] = {team};
    return ::setgroups(1, groups) == 0 && ::setgid(static_cast<gid_t>(uid)) == 0 &&
           ::setuid(uid) == 0;
}

// Runs `save` as the ordinary user (a member of `team` too), in a child process.
inline std::optional<std::string> as_user(const std::function<std::optional<std::string>()>& save) {
    return in_child([&save]() -> std::optional<std::string> {
        const gid_t groups[] = {team};
        if (::setgroups(1, groups) != 0 || ::setgid(user_group) != 0 || ::setuid(user) != 0)
            return "<could not become the user>";
        ::umask(022);
        return save();
    });
}

// In a child: gives the process mounts of its own, so that what it mounts is seen by it
// alone and goes with it. False where the system does not let it.
inline bool own_mounts() {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// From here on the process opens no unnamed files (O_TMPFILE), as on a file system that has
// none: open() answers "Operation not supported". The filter reads x86-64 system calls.
#if defined(__x86_64__)
constexpr bool refusing_unnamed_files = true;
inline bool refuse_unnamed_files() {
    constexpr std::uint32_t unnamed = O_TMPFILE & ~O_DIRECTORY;
    constexpr std::uint32_t args = offsetof(seccomp_data, args);
    sock_filter filter[] = {
        /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 8),
        /* 2 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        /* 3 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 3, 0),
        /* 4 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_open, 0, 5),
        // The flags: the low half of open's second argument, of openat's third.
        /* 5 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, args + 8),
        /* 6 */ BPF_STMT(BPF_JMP | BPF_JA, 1),
        /* 7 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, args + 16),
        /* 8 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, unnamed, 0, 1),
        /* 9 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        /* 10 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
#else
constexpr bool refusing_unnamed_files = false;
inline bool refuse_unnamed_files() { return false; }
#endif

// The bytes as runs of one byte each, "60000 'o', 20000 'n'", so that a failure says what the
// file holds without printing it; "nothing" for none.
inline std::string runs_of(const std::string& bytes) {
    if (bytes.empty()) return "nothing";
    std::string runs;
    std::size_t start = 0;
    // One run per round, at most as many as there are bytes.
    for (std::size_t end = 1; end <= bytes.size(); ++end) {
        if (end < bytes.size() && bytes[end] == bytes[start]) continue;
        if (!runs.empty()) runs += ", ";
        runs += std::to_string(end - start) + " '" + bytes[start] + "'";
        start = end;
    }
    return runs;
}

// The inode a name stands for now (0 where nothing is): a file replaced gets a new one.
inline ino_t inode_of(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A folder of the superuser's that the ordinary user may enter and read, for tests that save as
// that user; skipped where the tests cannot become other users.
class FolderForSavesAsUser : public TempFolder {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to become other users";
        TempFolder::SetUp();
        ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    }
};

}  // namespace vintrel::test
