#pragma once

#include <curl/curl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "api_records.hpp"
#include "result.hpp"

namespace vintrel {

// One HTTP exchange on its own easy handle: the request as the page built it, and the
// final response's status, header fields and body bytes as they arrive.
class HttpTransfer {
  public:
    using Done = std::function<void(std::unique_ptr<HttpTransfer>)>;

    // Checks the URL and the header fields and prepares the handle; a failure is the
    // client's error text ("builder error…"). `method` must already be a token.
    static Result<std::unique_ptr<HttpTransfer>> create(ApiRequest request);

    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    [[nodiscard]] CURL* handle() const { return easy_; }
    void on_done(Done done) { done_ = std::move(done); }
    // Called once by the engine when the handle has finished; hands ownership on.
    static void finish(std::unique_ptr<HttpTransfer> self, CURLcode code);

    [[nodiscard]] bool succeeded() const { return code_ == CURLE_OK; }
    // The client's error text for a failed exchange, and whether the head had arrived
    // (the failure then happened while reading the body).
    [[nodiscard]] std::string error_text() const;
    [[nodiscard]] bool failed_in_body() const { return head_complete_; }

    [[nodiscard]] std::uint16_t status() const;
    std::map<std::string, std::string> take_headers() { return std::move(headers_); }
    std::string take_body() { return std::move(body_); }
    [[nodiscard]] std::size_t body_size() const { return body_.size(); }

  private:
    HttpTransfer() = default;
    Result<bool> configure();
    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);
    void header_line(std::string_view line);

    ApiRequest request_;
    std::string url_;
    CURL* easy_ = nullptr;
    curl_slist* fields_ = nullptr;
    std::array<char, CURL_ERROR_SIZE> error_buffer_{};
    Done done_;
    CURLcode code_ = CURLE_OK;

    bool expect_status_line_ = true;
    bool head_complete_ = false;
    bool too_large_ = false;
    std::size_t announced_size_ = 0;
    std::map<std::string, std::string> headers_;
    std::string body_;
};

}  // namespace vintrel
