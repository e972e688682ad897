#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "file_descriptor.hpp"
#include "result.hpp"

namespace vintrel {

// The local socket by which a later start on a profile asks the program running on it to show
// its window. The address is in the abstract namespace, so a killed program leaves nothing
// behind; neither side takes the word of another user.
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
    // Listens at `address` (the abstract name, without its leading NUL); requests wait until
    // `serve`. Fails with the reason when the address cannot be had.
    static Result<std::unique_ptr<ProfileListener>> listen(const std::string& address);

    // Stops listening (requests not taken yet go unanswered) and waits for its thread.
    ~ProfileListener();
    // Its thread points at it: held where it was made.
    ProfileListener(const ProfileListener&) = delete;
    ProfileListener& operator=(const ProfileListener&) = delete;
    ProfileListener(ProfileListener&&) = delete;
    ProfileListener& operator=(ProfileListener&&) = delete;

    // Hands each request of this user to `handler`, on a thread of the listener's own.
    void serve(PresentHandler handler);

  private:
    ProfileListener(FileDescriptor socket, FileDescriptor stop_read, FileDescriptor stop_write);
    void run(const PresentHandler& handler);

    FileDescriptor socket_;
    FileDescriptor stop_read_;
    FileDescriptor stop_write_;
    std::thread thread_;
};

enum class PresentOutcome {
    presented,   // the program at the address showed its window
    unanswered,  // nobody listens there, or the program said nothing before the deadline
};

// Asks the program listening at `address` to show its window, passing `startup_id` on, and
// waits for its answer until `deadline`.
PresentOutcome ask_to_present(const std::string& address, std::string_view startup_id,
                              std::chrono::steady_clock::time_point deadline);

}  // namespace vintrel
