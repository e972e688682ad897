#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "file_descriptor.hpp"
#include "profile_channel.hpp"

namespace vintrel {

// One program at a time on a profile (the data folder the web view and the stores write):
// two would each write their own view over the other's. Whoever holds the lock on the file
// `profile.lock` there runs; the kernel frees the lock when the holder ends, killed or not.
// The holder listens at the socket file `profile.socket` beside it.

enum class ProfileState {
    ours,             // this program runs on the profile
    shown_elsewhere,  // another program runs on it and showed its window
    unanswered,       // another program holds it and showed nothing within the patience
    unguarded,        // no lock could be had at all (a file system without locks): run as before
    unusable,         // the lock file cannot be used as one (a folder in its place, say): stop
};

struct ProfileClaim {
    ProfileState state = ProfileState::unguarded;
    // Held while the program lives (ours).
    FileDescriptor lock;
    // Where later starts ask to see the window (ours); null when the address could not be had.
    std::unique_ptr<ProfileListener> listener;
    // Why there is no lock or no listener, or what was not answered: for the log or the report;
    // an unusable lock file is named here.
    std::string note;
};

// Takes the profile in `folder` for this program; when another program holds it, asks that one
// to show its window (passing `startup_id` on), again until `patience` has passed: a program
// that is ending lets go of its listener first and of its lock soon after.
ProfileClaim claim_profile(const std::filesystem::path& folder, std::string_view startup_id,
                           std::chrono::milliseconds patience);

}  // namespace vintrel
