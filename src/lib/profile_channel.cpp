#include "profile_channel.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>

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
// How long a connection may take to send its request before the next one is served.
constexpr auto request_patience = std::chrono::seconds(1);

struct AbstractAddress {
    sockaddr_un address{};
    socklen_t length = 0;
};

std::optional<AbstractAddress> abstract_address(const std::string& name) {
    AbstractAddress out;
    // The leading NUL puts the name in the abstract namespace.
    if (name.empty() || name.size() + 1 > sizeof out.address.sun_path) return std::nullopt;
    out.address.sun_family = AF_UNIX;
    std::memcpy(&out.address.sun_path[1], name.data(), name.size());
    out.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return out;
}

const sockaddr* as_sockaddr(const AbstractAddress& a) {
    return reinterpret_cast<const sockaddr*>(&a.address);
}

// An abstract address has no owner or mode: anyone may listen or connect, so each side checks
// who is at the other end.
bool same_user(int socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

// Waits until `fd` can be read, true; false when `stop` (when not -1) can be read first or
// the deadline passes.
bool wait_readable(int fd, int stop, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fds[] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(std::min<long long>(left, 60'000)));
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) continue;
        if (fds[1].revents != 0) return false;
        return true;
    }
}

// One line from `fd`, without its line end; nothing when the peer ends, sends too much, or
// `stop` or the deadline comes first.
std::optional<std::string> read_line(int fd, int stop, Clock::time_point deadline) {
    std::string line;
    char buffer[128];
    while (line.size() <= longest_line) {
        if (!wait_readable(fd, stop, deadline)) return std::nullopt;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return std::nullopt;
        line.append(buffer, static_cast<std::size_t>(got));
        if (const std::size_t end = line.find('\n'); end != std::string::npos) {
            line.resize(end);
            return line;
        }
    }
    return std::nullopt;
}

// The startup id a request carries (empty for none, or one not fit to pass on); nothing when
// the line is no request.
std::optional<std::string> startup_id_of(std::string_view line) {
    if (line == request_word) return std::string();
    if (!line.starts_with(request_word) || line.size() == request_word.size() ||
        line[request_word.size()] != ' ')
        return std::nullopt;
    const std::string_view id = line.substr(request_word.size() + 1);
    // Printable ASCII without blanks, as desktops make them.
    const bool fit = id.size() <= longest_startup_id &&
                     std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 0x7F; });
    return fit ? std::string(id) : std::string();
}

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
                                 FileDescriptor stop_write)
    : socket_(std::move(socket)),
      stop_read_(std::move(stop_read)),
      stop_write_(std::move(stop_write)) {}

Result<std::unique_ptr<ProfileListener>> ProfileListener::listen(const std::string& address) {
    const auto where = abstract_address(address);
    if (!where) return Failure{os_error_text(ENAMETOOLONG)};
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.valid()) return Failure{os_error_text(errno)};
    if (::bind(socket.get(), as_sockaddr(*where), where->length) != 0 ||
        ::listen(socket.get(), 8) != 0)
        return Failure{os_error_text(errno)};
    int stop[2] = {-1, -1};
    if (::pipe2(stop, O_CLOEXEC) != 0) return Failure{os_error_text(errno)};
    return std::unique_ptr<ProfileListener>(
        new ProfileListener(std::move(socket), FileDescriptor(stop[0]), FileDescriptor(stop[1])));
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

void ProfileListener::run(const PresentHandler& handler) {
    for (;;) {
        pollfd fds[] = {{socket_.get(), POLLIN, 0}, {stop_read_.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        FileDescriptor connection(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.valid()) {
            // Out of descriptors, say: wait a little rather than spin.
            if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED)
                (void)wait_readable(stop_read_.get(), -1, Clock::now() + std::chrono::seconds(1));
            continue;
        }
        if (!same_user(connection.get())) continue;
        const auto line =
            read_line(connection.get(), stop_read_.get(), Clock::now() + request_patience);
        if (!line) continue;
        auto startup_id = startup_id_of(*line);
        if (!startup_id) continue;
        handler(std::make_unique<PresentRequest>(std::move(connection), std::move(*startup_id)));
    }
}

PresentOutcome ask_to_present(const std::string& address, std::string_view startup_id,
                              std::chrono::steady_clock::time_point deadline) {
    const auto where = abstract_address(address);
    if (!where) return PresentOutcome::unanswered;
    const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    // Not blocking: with nobody listening, or the queue full, the caller asks again later.
    if (!socket.valid() || ::connect(socket.get(), as_sockaddr(*where), where->length) != 0 ||
        !same_user(socket.get()))
        return PresentOutcome::unanswered;
    std::string request(request_word);
    if (!startup_id.empty()) request.append(" ").append(startup_id);
    request += '\n';
    if (::send(socket.get(), request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size()))
        return PresentOutcome::unanswered;
    const auto answer = read_line(socket.get(), -1, deadline);
    return answer == answer_word ? PresentOutcome::presented : PresentOutcome::unanswered;
}

}  // namespace vintrel
