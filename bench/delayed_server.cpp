/*
 * Runs a loopback HTTP server that holds each connection until a fixed delay after its accept and
 * until a whole request head has arrived, then sends one canned response and closes.
 * start_delayed_server binds a port the kernel picks and hands the listener to a detached thread
 * running serve. serve polls the listener and every open connection, with a timeout set by the
 * earliest due time. The connections live only in serve's local vector, so nothing is shared with
 * the caller once the port is returned.
 */
#include "delayed_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace vintrel::bench {
namespace {

using Clock = std::chrono::steady_clock;

// One accepted socket, the moment it may be answered, and the bytes read from it so far.
struct Connection {
    int fd;
    Clock::time_point due;
    std::string received;
};

void serve(int listener, const std::string& response, std::chrono::milliseconds delay) {
    std::vector<Connection> connections;
    for (;;) {
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        auto now = Clock::now();
        // With no connections this stays -1, so poll waits for a client. Otherwise it becomes the
        // least time left, clamped to 0: dues 300 ms and -5 ms away give 0.
        int timeout = -1;
        for (const auto& connection : connections) {
            fds.push_back({connection.fd, POLLIN, 0});
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(connection.due - now).count();
            if (timeout < 0 || left < timeout) timeout = left < 0 ? 0 : static_cast<int>(left);
        }
        ::poll(fds.data(), fds.size(), timeout);
        // fds[0] is the listener and fds[i] matches connections[i-1]. A connection accepted here
        // is appended after the others, so that match still holds for this round's reads.
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) connections.push_back({fd, Clock::now() + delay, {}});
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if ((fds[i].revents & POLLIN) == 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            if (n > 0) connections[i - 1].received.append(buffer, static_cast<std::size_t>(n));
        }
        now = Clock::now();
        for (std::size_t i = 0; i < connections.size();) {
            Connection& connection = connections[i];
            // A connection is answered only when it is due and its head has ended with a blank
            // line.
            if (connection.due <= now &&
                connection.received.find("\r\n\r\n") != std::string::npos) {
                (void)!::send(connection.fd, response.data(), response.size(), MSG_NOSIGNAL);
                ::close(connection.fd);
                // The last connection is moved into this slot and i is not advanced, so the moved
                // one is checked too; the order of connections does not matter.
                connection = std::move(connections.back());
                connections.pop_back();
            } else {
                ++i;
            }
        }
    }
}

}  // namespace

int start_delayed_server(std::string response, std::chrono::milliseconds delay) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the kernel picks a free one; getsockname below reads it back.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::exit(1);
    ::listen(listener, 1024);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // The thread owns the response and is never joined; it serves until the process ends.
    std::thread([listener, response = std::move(response), delay] {
        serve(listener, response, delay);
    }).detach();
    return ntohs(address.sin_port);
}

}  // namespace vintrel::bench
