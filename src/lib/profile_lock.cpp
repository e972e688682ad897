#include "profile_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "os_error.hpp"
#include "private_folder.hpp"

namespace vintrel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* lock_name = "profile.lock";
constexpr const char* socket_name = "profile.socket";
// Between two looks at a profile whose holder did not answer.
constexpr auto retry_pause = std::chrono::milliseconds(50);

// What stands in the lock file's place when it is no file.
std::string kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISLNK(mode)) return "it is a symbolic link";
    if (S_ISFIFO(mode)) return "it is a pipe";
    return "it is not a regular file";
}

// The lock file, the user's alone. A link in its place is not followed, and a pipe does not
// hold the start up. It is opened for writing, which an exclusive lock over NFS needs; a file
// the user may only read still locks on a local file system, as it did before.
Result<FileDescriptor> open_lock_file(const std::filesystem::path& folder) {
    constexpr int flags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const std::string path = (folder / lock_name).string();
    const auto unusable = [&path](const std::string& reason) {
        return Failure{"cannot use " + path + " as the profile's lock: " + reason};
    };
    // The folder made private as the web view's is; where it cannot be, used as it is, as the
    // web view then uses it.
    auto opened = open_private_folder(folder);
    const int at = opened.ok() ? opened.value().get() : AT_FDCWD;
    const char* name = opened.ok() ? lock_name : path.c_str();
    FileDescriptor fd(::openat(at, name, O_WRONLY | flags, 0600));
    if (!fd.valid() && errno == EACCES) fd.reset(::openat(at, name, O_RDONLY | flags, 0600));
    struct stat info {};
    if (!fd.valid()) {
        const int code = errno;
        if (::fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode))
            return unusable(kind_of(info.st_mode));
        // Without its folder there is no lock file: the folder's own failure is the cause.
        if (!opened.ok()) return Failure{opened.error()};
        return unusable(os_error_text(code));
    }
    if (::fstat(fd.get(), &info) != 0) return unusable(os_error_text(errno));
    if (!S_ISREG(info.st_mode)) return unusable(kind_of(info.st_mode));
    return fd;
}

// A socket file left by a program that was killed. Only the lock's holder comes here, so no
// program that runs loses its socket; what is no socket is left alone.
void remove_left_socket(const std::filesystem::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) (void)::unlink(file.c_str());
}

ProfileClaim ours(FileDescriptor lock, const std::filesystem::path& socket) {
    ProfileClaim claim{ProfileState::ours, std::move(lock), nullptr, {}};
    remove_left_socket(socket);
    auto listener = ProfileListener::listen(socket);
    if (listener.ok())
        claim.listener = std::move(listener.value());
    else
        claim.note = "later starts on this profile cannot reach this program: cannot listen at " +
                     socket.string() + ": " + listener.error();
    return claim;
}

ProfileClaim not_ours(ProfileState state, std::string note) {
    return {state, FileDescriptor(), nullptr, std::move(note)};
}

}  // namespace

ProfileClaim claim_profile(const std::filesystem::path& folder, std::string_view startup_id,
                           std::chrono::milliseconds patience) {
    auto lock = open_lock_file(folder);
    if (!lock.ok()) return not_ours(ProfileState::unusable, lock.error());
    const auto socket = folder / socket_name;
    const auto deadline = Clock::now() + patience;
    for (;;) {
        if (::flock(lock.value().get(), LOCK_EX | LOCK_NB) == 0)
            return ours(std::move(lock.value()), socket);
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK)
            return not_ours(ProfileState::unguarded,
                            "no guard against a second program: cannot lock " +
                                (folder / lock_name).string() + ": " + os_error_text(errno));
        if (ask_to_present(socket, startup_id, deadline) == PresentOutcome::presented)
            return not_ours(ProfileState::shown_elsewhere, {});
        const auto now = Clock::now();
        if (now >= deadline) break;
        std::this_thread::sleep_for(std::min<Clock::duration>(retry_pause, deadline - now));
    }
    return not_ours(ProfileState::unanswered, "another program runs on the profile in " +
                                                  folder.string() + " and did not show its window");
}

}  // namespace vintrel
