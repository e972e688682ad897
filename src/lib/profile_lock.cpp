#include "profile_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "app_version.hpp"
#include "os_error.hpp"
#include "private_folder.hpp"

namespace vintrel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* lock_name = "profile.lock";
// Between two looks at a profile whose holder did not answer.
constexpr auto retry_pause = std::chrono::milliseconds(50);

// The lock file, the user's alone; a link in its place is not followed.
Result<FileDescriptor> open_lock_file(const std::filesystem::path& folder) {
    constexpr int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    const std::string path = (folder / lock_name).string();
    // The folder made private as the web view's is; where it cannot be, used as it is, as the
    // web view then uses it.
    auto opened = open_private_folder(folder);
    FileDescriptor fd(opened.ok() ? ::openat(opened.value().get(), lock_name, flags, 0600)
                                  : ::open(path.c_str(), flags, 0600));
    if (!fd.valid()) return Failure{"cannot open " + path + ": " + os_error_text(errno)};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return Failure{"cannot open " + path + ": " + os_error_text(errno)};
    if (!S_ISREG(info.st_mode)) return Failure{"cannot use " + path + ": not a regular file"};
    return fd;
}

// Where the holder of this very lock file listens, whatever name its folder was reached by;
// the user id keeps apart the programs of users who share a profile's file system.
std::string listener_address(int lock) {
    struct stat info {};
    (void)::fstat(lock, &info);
    return std::string(program_name) + "-profile-" + std::to_string(::geteuid()) + "-" +
           std::to_string(info.st_dev) + "-" + std::to_string(info.st_ino);
}

ProfileClaim ours(FileDescriptor lock) {
    ProfileClaim claim{ProfileState::ours, std::move(lock), nullptr, {}};
    auto listener = ProfileListener::listen(listener_address(claim.lock.get()));
    if (listener.ok())
        claim.listener = std::move(listener.value());
    else
        claim.note = "later starts on this profile cannot reach this program: " + listener.error();
    return claim;
}

ProfileClaim not_ours(ProfileState state, std::string note) {
    return {state, FileDescriptor(), nullptr, std::move(note)};
}

}  // namespace

ProfileClaim claim_profile(const std::filesystem::path& folder, std::string_view startup_id,
                           std::chrono::milliseconds patience) {
    auto lock = open_lock_file(folder);
    if (!lock.ok())
        return not_ours(ProfileState::unguarded,
                        "no guard against a second program: " + lock.error());
    const std::string address = listener_address(lock.value().get());
    const auto deadline = Clock::now() + patience;
    for (;;) {
        if (::flock(lock.value().get(), LOCK_EX | LOCK_NB) == 0)
            return ours(std::move(lock.value()));
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK)
            return not_ours(ProfileState::unguarded,
                            "no guard against a second program: cannot lock " +
                                (folder / lock_name).string() + ": " + os_error_text(errno));
        if (ask_to_present(address, startup_id, deadline) == PresentOutcome::presented)
            return not_ours(ProfileState::shown_elsewhere, {});
        const auto now = Clock::now();
        if (now >= deadline) break;
        std::this_thread::sleep_for(std::min<Clock::duration>(retry_pause, deadline - now));
    }
    return not_ours(ProfileState::unanswered, "another program runs on the profile in " +
                                                  folder.string() + " and did not show its window");
}

}  // namespace vintrel
