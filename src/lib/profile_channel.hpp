#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "file_descriptor.hpp"
#include "result.hpp"

namespace vintrel {

// The local socket by which a later start on a profile asks the program running on it to show
// its window. It is a socket file in the profile's folder, which only the user can enter, so
// no other user can reach it or take its place; each side still checks the other's user.
//
// A request is one line, "present" or "present {startup id}"; the answer "presented" says
// the window is shown. A request left unanswered tells the asking start nothing was shown.

// One request, as the listener hands it over.
class PresentRequest {
  public:
    PresentRequest(FileDescriptor connection, std::string startup_id);

    // The desktop's startup notification id of the asking start; empty when it had none.
    [[nodiscard]] const std::string& startup_id() const { return startup_id_; }

    // Tells the asking start that the window is shown.
    void answer();

  private:
    FileDescriptor connection_;
    std::string startup_id_;
};

using PresentHandler = std::function<void(std::unique_ptr<PresentRequest>)>;

class ProfileListener {
  public:
    // How long a connection may take to send its request.
    static constexpr std::chrono::milliseconds default_patience{1000};

    // Listens at the socket file `path`, which must not be there yet; requests wait until
    // `serve`. Fails with the reason when the file cannot be made.
    static Result<std::unique_ptr<ProfileListener>> listen(
        const std::filesystem::path& path, std::chrono::milliseconds patience = default_patience);

    // Stops listening (requests not taken yet go unanswered) and waits for its thread.
    ~ProfileListener();
    // Its thread points at it: held where it was made.
    ProfileListener(const ProfileListener&) = delete;
    ProfileListener& operator=(const ProfileListener&) = delete;
    ProfileListener(ProfileListener&&) = delete;
    ProfileListener& operator=(ProfileListener&&) = delete;

    // Hands each request of this user to `handler`, on a thread of the listener's own. The
    // connections are served side by side: one that says nothing holds up no other.
    void serve(PresentHandler handler);

  private:
    ProfileListener(FileDescriptor socket, FileDescriptor stop_read, FileDescriptor stop_write,
                    std::chrono::milliseconds patience);
    void run(const PresentHandler& handler);

    FileDescriptor socket_;
    FileDescriptor stop_read_;
    FileDescriptor stop_write_;
    std::chrono::milliseconds patience_;
    std::thread thread_;
};

enum class PresentOutcome {
    presented,   // the program at the address showed its window
    unanswered,  // nobody listens there, or the program said nothing before the deadline
};

// Asks the program listening at the socket file `path` to show its window, passing
// `startup_id` on when it is one a desktop makes, and waits for its answer until `deadline`.
PresentOutcome ask_to_present(const std::filesystem::path& path, std::string_view startup_id,
                              std::chrono::steady_clock::time_point deadline);

}  // namespace vintrel
