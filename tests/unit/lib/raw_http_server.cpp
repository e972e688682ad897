/*
 * Runs a throwaway HTTP/1.1 server on the loopback interface for tests. The constructor binds a
 * free port and starts an acceptor thread, and each accepted connection gets its own thread
 * running serve. serve reads up to the blank line that ends the head, then parses the request line
 * and fields and reads the body up to Content-Length. It records a copy under mutex_ and hands the
 * request and a RawConnection to the handler, then shuts down and closes the socket. The
 * destructor wakes the acceptor through a pipe and joins it, then joins every connection thread,
 * so it returns only once every handler has finished.
 */
#include "raw_http_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>
#include <utility>

namespace vintrel::test {
namespace {

// Binding with sin_port left zero by value-initialisation lets the kernel pick a free port, and
// getsockname then reads back which one it chose into *port.
int loopback_socket(int* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("bind");
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

// Does one recv of up to 64 KiB and appends it to buffer. It returns false on orderly close (0) or
// error (-1), and callers treat either as the end of input.
bool read_more(int fd, std::string& buffer) {
    char chunk[65536];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
}

// Field names compare case-insensitively, byte by byte, so "content-length" matches
// "Content-Length"; names of different lengths never match.
bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Splits the request line at its first two spaces, so "GET /a HTTP/1.1" gives method "GET" and
// target "/a". Each later CRLF-ended line with a colon becomes a (name, value) pair, with only
// leading spaces stripped from the value. Lines without a colon are skipped, and fields keep their
// order and duplicates.
void parse_head(RawRequest& request) {
    std::size_t line_end = request.head.find("\r\n");
    const std::string line = request.head.substr(0, line_end);
    const std::size_t first = line.find(' ');
    const std::size_t second = line.find(' ', first + 1);
    request.method = line.substr(0, first);
    request.target = line.substr(first + 1, second - first - 1);
    std::size_t start = line_end + 2;
    while (start < request.head.size()) {
        line_end = request.head.find("\r\n", start);
        if (line_end == std::string::npos) line_end = request.head.size();
        const std::string field = request.head.substr(start, line_end - start);
        const std::size_t colon = field.find(':');
        if (colon != std::string::npos) {
            std::size_t value = colon + 1;
            while (value < field.size() && field[value] == ' ') ++value;
            request.fields.emplace_back(field.substr(0, colon), field.substr(value));
        }
        // Steps past the two CRLF bytes; when the last line had no CRLF, start lands beyond the
        // head and ends the loop.
        start = line_end + 2;
    }
}

}  // namespace

bool RawRequest::has_field(const std::string& name) const {
    for (const auto& entry : fields) {
        if (same_name(entry.first, name)) return true;
    }
    return false;
}

std::string RawRequest::field(const std::string& name) const {
    for (const auto& entry : fields) {
        if (same_name(entry.first, name)) return entry.second;
    }
    return {};
}

std::string raw_response(int status, const std::vector<std::pair<std::string, std::string>>& fields,
                         const std::string& body) {
    // The reason phrase is always "X". Content-Length comes from body.size(), and Connection:
    // close is always added after the caller's fields.
    std::string text = "HTTP/1.1 " + std::to_string(status) + " X\r\n";
    for (const auto& [name, value] : fields) text += name + ": " + value + "\r\n";
    text += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    return text + body;
}

bool RawConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
        // SIGPIPE; partial sends loop until every byte has gone.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Discards whatever the client sends and returns true at the first recv that reports close or
// error. The time left is recomputed each round and rounded up, so a sub-millisecond remainder
// still polls once.
bool RawConnection::wait_closed(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{fd_, POLLIN, 0};
        // A poll timeout or failure loops back, where the deadline check ends the wait.
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char discard[4096];
        if (::recv(fd_, discard, sizeof discard, 0) <= 0) return true;
    }
}

// Adapts a whole-response handler to the streaming form: the returned string goes out in one send,
// and the result of that send is not checked.
RawHttpServer::RawHttpServer(RawHandler handler)
    : RawHttpServer(
          [handler = std::move(handler)](const RawRequest& request, RawConnection& connection) {
              connection.send(handler(request));
          }) {}

// The backlog of 1024 lets many clients connect before the acceptor catches up. The pipe exists so
// the destructor can wake the acceptor out of its poll.
RawHttpServer::RawHttpServer(RawStreamHandler handler) : handler_(std::move(handler)) {
    listen_fd_ = loopback_socket(&port_);
    ::listen(listen_fd_, 1024);
    if (::pipe2(stop_pipe_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    // The thread starts last, once the socket and the pipe it polls both exist.
    acceptor_ = std::thread([this] { accept_loop(); });
}

// The acceptor is joined first so that no thread is added to connections_ afterwards. The list is
// then taken under the lock and joined outside it, because serve locks mutex_ to record its
// request.
RawHttpServer::~RawHttpServer() {
    const char byte = 0;
    (void)!::write(stop_pipe_[1], &byte, 1);
    acceptor_.join();
    std::vector<std::thread> connections;
    {
        const std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    for (auto& thread : connections) thread.join();
    ::close(listen_fd_);
    ::close(stop_pipe_[0]);
    ::close(stop_pipe_[1]);
}

std::string RawHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<RawRequest> RawHttpServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void RawHttpServer::accept_loop() {
    for (;;) {
        // Any event on the stop pipe ends the loop, even when a connection is also pending.
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
        // A failed poll, for example one interrupted by a signal, simply retries.
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents != 0) return;
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const std::lock_guard lock(mutex_);
        // Each connection thread is kept under mutex_ so the destructor can join it; serve takes
        // over fd and closes it.
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

void RawHttpServer::serve(int fd) {
    std::string buffer;
    std::size_t head_end = std::string::npos;
    // Bytes past the head that arrived in the same reads are kept and become the start of the
    // body. A client that closes before the blank line gets no response and is not recorded.
    while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!read_more(fd, buffer)) {
            ::close(fd);
            return;
        }
    }
    RawRequest request;
    request.head = buffer.substr(0, head_end);
    parse_head(request);
    const std::string length = request.field("Content-Length");
    // Without Content-Length the body is whatever followed the head in the bytes already read.
    // With "Content-Length: 5" and 2 body bytes read, reading goes on until 5 bytes are in or the
    // client closes.
    const std::size_t wanted = length.empty() ? 0 : std::stoul(length);
    request.body = buffer.substr(head_end + 4);
    while (request.body.size() < wanted && read_more(fd, request.body)) {
    }
    {
        const std::lock_guard lock(mutex_);
        // The request is recorded before the handler runs, so requests() sees it even while a
        // streaming handler is still answering.
        requests_.push_back(request);
    }
    RawConnection connection(fd);
    // After the handler returns, shutting down the write side tells the client the response has
    // ended before the descriptor is closed.
    handler_(request, connection);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

// Takes a port the kernel just handed out as free, then releases it.
int closed_port() {
    int port = 0;
    const int fd = loopback_socket(&port);
    ::close(fd);  // bound, never listened: connecting is refused
    return port;
}

}  // namespace vintrel::test
