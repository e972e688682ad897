#pragma once

// Real disks that fill up, for the save tests: a file system of a given kind made on an image
// file (tmpfs needs none) and mounted in a child process with mounts of its own, which go with
// the child, then filled until a given room is left.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "os_error.hpp"
#include "run_command.hpp"
#include "saving_as_user.hpp"
#include "temp_folder.hpp"

namespace vintrel::test {

constexpr std::uint64_t megabytes = 1'000'000;

// What `mkfs` makes each kind with, and the size of its image (xfs takes none under 300 MiB).
struct DiskKind {
    const char* name;
    std::vector<std::string> make;
    std::uint64_t bytes;
};

inline std::optional<DiskKind> disk_kind(const std::string& name) {
    if (name == "tmpfs") return DiskKind{"tmpfs", {}, 120 * megabytes};
    // No blocks kept for the superuser, so that the room the user sees is the disk's.
    if (name == "ext4")
        return DiskKind{"ext4", {"mkfs.ext4", "-q", "-F", "-m", "0"}, 120 * megabytes};
    if (name == "xfs") return DiskKind{"xfs", {"mkfs.xfs", "-q", "-f"}, 320 * megabytes};
    // A small btrfs keeps data and its records in the same chunks, as the disk did.
    if (name == "btrfs")
        return DiskKind{"btrfs", {"mkfs.btrfs", "-q", "-f", "--mixed"}, 120 * megabytes};
    return std::nullopt;
}

// In a child with mounts of its own: mounts a new disk of `kind` at `at`, its image (if any)
// in `scratch`. The failure, starting with `cannot_here`, or nothing.
inline std::optional<std::string> mount_disk(const std::string& kind,
                                             const std::filesystem::path& at,
                                             const std::filesystem::path& scratch) {
    const auto made = disk_kind(kind);
    if (!made) return "<no such disk kind: " + kind + ">";
    std::filesystem::create_directories(at);
    if (made->make.empty()) {
        const std::string size = "size=" + std::to_string(made->bytes);
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, size.c_str()) == 0) return std::nullopt;
        return cannot_here + "a tmpfs: " + os_error_text(errno);
    }
    const std::filesystem::path image = scratch / (kind + ".img");
    const std::filesystem::path log = scratch / (kind + ".log");
    std::filesystem::remove(image);
    {
        std::ofstream(image, std::ios::binary).close();
        std::filesystem::resize_file(image, made->bytes);
    }
    std::vector<std::string> make = made->make;
    make.push_back(image.string());
    const int status = run_command(make, log);
    if (status == 127) return cannot_here + made->make.front() + " is not installed";
    if (status != 0) return cannot_here + "making " + kind + ": " + read_bytes(log);
    if (run_command({"mount", "-o", "loop", image.string(), at.string()}, log) != 0)
        return cannot_here + "a loop mount of " + kind + ": " + read_bytes(log);
    return std::nullopt;
}

// Bytes the user may still take on the disk at `folder`, once what was written is on it (btrfs
// counts its blocks only then).
inline std::uint64_t room_on(const std::filesystem::path& folder) {
    FileDescriptor disk(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (disk.valid()) ::syncfs(disk.get());
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) != 0) return 0;
    return static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
}

// Takes the disk at `folder` (the superuser's) until about `left` bytes are left for the user,
// by files of reserved blocks; the room left.
inline std::uint64_t fill_until(const std::filesystem::path& folder, std::uint64_t left) {
    // A file's own records take some room too: a few rounds come close.
    for (int round = 0; round < 4; ++round) {
        const std::uint64_t room = room_on(folder);
        if (room <= left + 64 * 1024) break;
        const std::filesystem::path filler = folder / ("filler-" + std::to_string(round));
        FileDescriptor file(::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        if (!file.valid() || ::fallocate(file.get(), 0, 0, static_cast<off_t>(room - left)) != 0)
            break;
    }
    return room_on(folder);
}

// Runs `act` in a child with mounts of its own, and hands back what it answered; the answer
// begins with `cannot_here` where the system does not let a process have them (no superuser,
// a container that forbids it).
inline std::optional<std::string> with_own_mounts(const std::function<std::string()>& act) {
    return in_child([&act]() -> std::optional<std::string> {
        if (!own_mounts()) return cannot_here + "mounts of its own: " + os_error_text(errno);
        return act();
    });
}

inline bool cannot(const std::optional<std::string>& answer) {
    return answer && answer->starts_with(cannot_here);
}

}  // namespace vintrel::test
