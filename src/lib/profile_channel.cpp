#include "profile_channel.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "os_error.hpp"

namespace vintrel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view request_word = "present";
constexpr std::string_view answer_word = "presented";
// Longer than any request of ours: whatever sends more is no start of this program.
constexpr std::size_t longest_line = 512;
// Desktops make startup ids far shorter; a longer one is not passed on.
constexpr std::size_t longest_startup_id = 256;
// Connections waiting for their request at one time; more wait in the socket's queue.
constexpr std::size_t most_waiting = 32;
// After a failed accept (out of descriptors, say): a pause rather than a spin.
constexpr auto accept_pause = std::chrono::seconds(1);

// The address of a socket file. A path too long for an address is reached through its
// folder's descriptor under /proc/self/fd, which is short; the folder is held open meanwhile.
class SocketAddress {
  public:
    static Result<SocketAddress> of(const std::filesystem::path& file) {
        SocketAddress out;
        std::string path = file.string();
        if (path.size() >= sizeof out.address_.sun_path) {
            out.folder_.reset(::open(file.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!out.folder_.valid()) return Failure{os_error_text(errno)};
            path = "/proc/self/fd/" + std::to_string(out.folder_.get()) + "/" +
                   file.filename().string();
            if (path.size() >= sizeof out.address_.sun_path)
                return Failure{os_error_text(ENAMETOOLONG)};
        }
        out.address_.sun_family = AF_UNIX;
        std::memcpy(out.address_.sun_path, path.c_str(), path.size() + 1);
        return out;
    }

    [[nodiscard]] const sockaddr* get() const {
        return reinterpret_cast<const sockaddr*>(&address_);
    }
    [[nodiscard]] static socklen_t length() { return sizeof(sockaddr_un); }
    [[nodiscard]] const char* path() const { return address_.sun_path; }

  private:
    sockaddr_un address_{};
    FileDescriptor folder_;
};

// The folder keeps other users out; the peer's user is checked all the same.
bool same_user(int socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

// Printable ASCII without blanks, as desktops make them.
bool fit_startup_id(std::string_view id) {
    return id.size() <= longest_startup_id &&
           std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// The startup id a request carries (empty for none, or one not fit to pass on); nothing when
// the line is no request.
std::optional<std::string> startup_id_of(std::string_view line) {
    if (line == request_word) return std::string();
    if (!line.starts_with(request_word) || line.size() == request_word.size() ||
        line[request_word.size()] != ' ')
        return std::nullopt;
    const std::string_view id = line.substr(request_word.size() + 1);
    return fit_startup_id(id) ? std::string(id) : std::string();
}

int milliseconds_until(Clock::time_point when) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// What a look at a connection gave: its whole line, nothing yet, or the end of it (the peer
// ended or failed, or sent more than a line may hold).
enum class Received { line, more, ended };

// Adds what `fd` has ready to `line` without waiting; once the line end came, `line` holds the
// line without it.
Received receive_line(int fd, std::string& line) {
    char buffer[128];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) return Received::more;
        if (got <= 0) return Received::ended;
        line.append(buffer, static_cast<std::size_t>(got));
        const std::size_t end = line.find('\n');
        if (std::min(end, line.size()) > longest_line) return Received::ended;
        if (end == std::string::npos) continue;
        line.resize(end);
        return Received::line;
    }
}

// One line from `fd`, without its line end; nothing when the peer ends, sends too much, or
// the deadline comes first.
std::optional<std::string> read_line(int fd, Clock::time_point deadline) {
    std::string line;
    while (Clock::now() < deadline) {
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, milliseconds_until(deadline));
        if (ready < 0 && errno != EINTR) return std::nullopt;
        if (ready <= 0) continue;
        switch (receive_line(fd, line)) {
            case Received::line:
                return line;
            case Received::ended:
                return std::nullopt;
            case Received::more:
                break;
        }
    }
    return std::nullopt;
}

// The connections whose request has not come in full yet, each with its own deadline.
class Connections {
  public:
    [[nodiscard]] bool full() const { return waiting_.size() >= most_waiting; }

    // Adds each connection to `fds`; the earlier of `wake` and the first deadline.
    Clock::time_point watch(std::vector<pollfd>& fds, Clock::time_point wake) const {
        for (const auto& w : waiting_) {
            fds.push_back({w.connection.get(), POLLIN, 0});
            wake = std::min(wake, w.until);
        }
        return wake;
    }

    // Reads the connections that `ready` (as `watch` added them) says have input, and drops
    // those done with or out of time.
    void serve(std::span<const pollfd> ready, const PresentHandler& handler) {
        const auto now = Clock::now();
        // From the back, so that dropping one moves none not yet looked at.
        for (std::size_t i = waiting_.size(); i-- > 0;) {
            const bool done =
                ready[i].revents != 0 ? take_input(waiting_[i], handler) : now >= waiting_[i].until;
            if (done) waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // Takes the connections queued at `socket`, as many as there is room for. False when
    // accepting failed for a reason that does not pass at once (out of descriptors, say).
    bool accept(int socket, std::chrono::milliseconds patience) {
        while (!full()) {
            FileDescriptor connection(
                ::accept4(socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!connection.valid()) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return errno == EAGAIN;
            }
            if (same_user(connection.get()))
                waiting_.push_back({std::move(connection), {}, Clock::now() + patience});
        }
        return true;
    }

  private:
    struct Waiting {
        FileDescriptor connection;
        std::string line;
        Clock::time_point until;
    };

    // Reads what `waiting` has sent so far. True when it is done with: its request handed to
    // `handler`, or the connection dropped because it ended or sent what is no request.
    static bool take_input(Waiting& waiting, const PresentHandler& handler) {
        const Received received = receive_line(waiting.connection.get(), waiting.line);
        if (received == Received::more) return false;
        if (received == Received::line) {
            if (auto startup_id = startup_id_of(waiting.line))
                handler(std::make_unique<PresentRequest>(std::move(waiting.connection),
                                                         std::move(*startup_id)));
        }
        return true;
    }

    std::vector<Waiting> waiting_;
};

}  // namespace

PresentRequest::PresentRequest(FileDescriptor connection, std::string startup_id)
    : connection_(std::move(connection)), startup_id_(std::move(startup_id)) {}

void PresentRequest::answer() {
    if (!connection_.valid()) return;
    const std::string line = std::string(answer_word) + "\n";
    // A start that left meanwhile gets nothing, and costs no SIGPIPE.
    (void)::send(connection_.get(), line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    connection_.reset();
}

ProfileListener::ProfileListener(FileDescriptor socket, FileDescriptor stop_read,
                                 FileDescriptor stop_write, std::chrono::milliseconds patience)
    : socket_(std::move(socket)),
      stop_read_(std::move(stop_read)),
      stop_write_(std::move(stop_write)),
      patience_(patience) {}

Result<std::unique_ptr<ProfileListener>> ProfileListener::listen(
    const std::filesystem::path& path, std::chrono::milliseconds patience) {
    const auto where = SocketAddress::of(path);
    if (!where.ok()) return Failure{where.error()};
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.valid()) return Failure{os_error_text(errno)};
    // The file is the user's alone before anyone can connect: connecting waits for listen.
    if (::bind(socket.get(), where.value().get(), SocketAddress::length()) != 0 ||
        ::chmod(where.value().path(), 0600) != 0 || ::listen(socket.get(), 8) != 0)
        return Failure{os_error_text(errno)};
    int stop[2] = {-1, -1};
    if (::pipe2(stop, O_CLOEXEC) != 0) return Failure{os_error_text(errno)};
    return std::unique_ptr<ProfileListener>(new ProfileListener(
        std::move(socket), FileDescriptor(stop[0]), FileDescriptor(stop[1]), patience));
}

ProfileListener::~ProfileListener() {
    if (!thread_.joinable()) return;
    const char stop = 1;
    (void)::write(stop_write_.get(), &stop, 1);
    thread_.join();
}

void ProfileListener::serve(PresentHandler handler) {
    thread_ = std::thread([this, handler = std::move(handler)] { run(handler); });
}

// One thread waits on the socket and on every connection at once.
void ProfileListener::run(const PresentHandler& handler) {
    Connections connections;
    Clock::time_point paused_until{};
    std::vector<pollfd> fds;
    for (;;) {
        const bool paused = Clock::now() < paused_until;
        const bool accepting = !paused && !connections.full();
        fds.assign({{stop_read_.get(), POLLIN, 0}, {accepting ? socket_.get() : -1, POLLIN, 0}});
        const auto wake = connections.watch(fds, paused ? paused_until : Clock::time_point::max());
        const int timeout = wake == Clock::time_point::max() ? -1 : milliseconds_until(wake);
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents != 0) return;
        connections.serve(std::span(fds).subspan(2), handler);
        if (fds[1].revents != 0 && !connections.accept(socket_.get(), patience_))
            paused_until = Clock::now() + accept_pause;
    }
}

PresentOutcome ask_to_present(const std::filesystem::path& path, std::string_view startup_id,
                              std::chrono::steady_clock::time_point deadline) {
    const auto where = SocketAddress::of(path);
    if (!where.ok()) return PresentOutcome::unanswered;
    const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    // Not blocking: with nobody listening, or the queue full, the caller asks again later.
    if (!socket.valid() ||
        ::connect(socket.get(), where.value().get(), SocketAddress::length()) != 0 ||
        !same_user(socket.get()))
        return PresentOutcome::unanswered;
    std::string request(request_word);
    // An id no desktop makes is left out rather than have the request refused.
    if (!startup_id.empty() && fit_startup_id(startup_id)) request.append(" ").append(startup_id);
    request += '\n';
    if (::send(socket.get(), request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size()))
        return PresentOutcome::unanswered;
    const auto answer = read_line(socket.get(), deadline);
    return answer == answer_word ? PresentOutcome::presented : PresentOutcome::unanswered;
}

}  // namespace vintrel
