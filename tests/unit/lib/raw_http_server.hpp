#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vintrel::test {

// One request as it arrived on the wire.
struct RawRequest {
    std::string method;
    std::string target;
    std::string head;  // request line and fields, as sent
    std::vector<std::pair<std::string, std::string>> fields;
    std::string body;
    bool has_field(const std::string& name) const;
    std::string field(const std::string& name) const;  // first with that exact name
};

// The whole response bytes for a request.
using RawHandler = std::function<std::string(const RawRequest&)>;

// The connection of one request, for a handler that answers piece by piece.
class RawConnection {
  public:
    explicit RawConnection(int fd) : fd_(fd) {}
    // Sends the bytes; false once the client is gone.
    bool send(std::string_view bytes);
    // Waits at most `limit` for the client to close the connection; true when it did.
    bool wait_closed(std::chrono::milliseconds limit);

  private:
    int fd_;
};

// Answers a request on its connection, in as many pieces and pauses as it likes.
using RawStreamHandler = std::function<void(const RawRequest&, RawConnection&)>;

// "HTTP/1.1 {status} X", the fields, Content-Length and Connection: close, then the body.
std::string raw_response(int status, const std::vector<std::pair<std::string, std::string>>& fields,
                         const std::string& body);

// A small HTTP/1.1 server on 127.0.0.1 with a free port, one thread per connection,
// one request per connection. Records every request it answers.
class RawHttpServer {
  public:
    explicit RawHttpServer(RawHandler handler);
    explicit RawHttpServer(RawStreamHandler handler);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string url(const std::string& path = "/") const;
    [[nodiscard]] std::vector<RawRequest> requests() const;

  private:
    void accept_loop();
    void serve(int fd);

    RawStreamHandler handler_;
    int listen_fd_ = -1;
    int stop_pipe_[2] = {-1, -1};
    int port_ = 0;
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::vector<RawRequest> requests_;
};

// A loopback port with nothing listening on it.
int closed_port();

}  // namespace vintrel::test
