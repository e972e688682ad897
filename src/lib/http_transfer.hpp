#pragma once

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "api_records.hpp"
#include "kept_bodies.hpp"
#include "reply_limit.hpp"
#include "result.hpp"

namespace vintrel {

// How long a body may go silent. The wait for the head has no limit (a long query is never
// cut), but a body that began and stopped would hold its socket, its memory or kept file, and
// its share of the kept bound for the life of the process.
inline constexpr std::chrono::seconds body_stall_limit{120};

// Where a response body goes: into the reply up to `reply` bytes, else aside into `store` up
// to `kept` bytes. Without a store a body over `reply` is refused. Once a head is in (the final
// one or a redirect's), the exchange fails when nothing more arrives for `stall`.
struct BodyLimits {
    std::size_t reply = max_reply_body;
    std::size_t kept = max_kept_body;
    KeptBodyStore* store = nullptr;
    std::chrono::seconds stall = body_stall_limit;
};

// The program's limits: the bounds above and the shared store, once the shell opened it.
BodyLimits default_body_limits();

// One HTTP exchange on its own easy handle: the request as the page built it, and the
// final response's status, header fields and body bytes as they arrive. A body over the reply
// bound is written into a file of the kept-body store as it arrives, never held in memory.
class HttpTransfer {
  public:
    using Done = std::function<void(std::unique_ptr<HttpTransfer>)>;
    using Clock = std::chrono::steady_clock;

    // Checks the URL and the header fields and prepares the handle; a failure is the
    // client's error text ("builder error…"). `method` must already be a token.
    static Result<std::unique_ptr<HttpTransfer>> create(ApiRequest request,
                                                        BodyLimits limits = default_body_limits());

    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;
    HttpTransfer(HttpTransfer&&) = delete;
    HttpTransfer& operator=(HttpTransfer&&) = delete;

    [[nodiscard]] CURL* handle() const { return easy_; }
    void on_done(Done done) { done_ = std::move(done); }
    // Called once by the engine when the handle has finished; hands ownership on.
    static void finish(std::unique_ptr<HttpTransfer> self, CURLcode code);
    // When the body counts as stalled unless more arrives: the stall interval after the last
    // bytes, once the final head or a redirect's is in; none while a head or the connection to
    // a redirect's target is awaited.
    [[nodiscard]] std::optional<Clock::time_point> stall_deadline() const;
    // Called by the engine instead of finish() for a body past its deadline, its handle taken
    // off: the exchange fails, and its partial body (or kept file) goes with it.
    static void finish_stalled(std::unique_ptr<HttpTransfer> self);

    [[nodiscard]] bool succeeded() const { return code_ == CURLE_OK; }
    // The client's error text for a failed exchange, and whether a head had arrived
    // (the failure then happened while reading the body: the final one's, or a redirect's
    // that stalled).
    [[nodiscard]] std::string error_text() const;
    [[nodiscard]] bool failed_in_body() const { return head_complete_ || stalled_; }

    [[nodiscard]] std::uint16_t status() const;
    std::map<std::string, std::string> take_headers() { return std::move(headers_); }
    std::string take_body() { return std::move(body_); }
    [[nodiscard]] std::size_t body_size() const { return body_.size(); }
    // The body kept aside, when it was over the reply bound; the body above is then empty.
    std::optional<KeptBody> take_kept_body() { return std::move(kept_); }
    [[nodiscard]] const BodyLimits& limits() const { return limits_; }

  private:
    HttpTransfer() = default;
    Result<bool> configure();
    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
    static int on_request(void* self, char* primary_ip, char* local_ip, int primary_port,
                          int local_port);
    bool next_request();
    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);
    // Whether libcurl went on to the Location of the last head since it came.
    [[nodiscard]] bool left_for_location() const;
    static int on_progress(void* self, curl_off_t download_total, curl_off_t downloaded,
                           curl_off_t upload_total, curl_off_t uploaded);
    void header_line(std::string_view line);
    std::size_t take_body_bytes(std::string_view bytes);
    bool start_keeping(std::size_t expected);
    bool keep_bytes(std::string_view bytes);
    void refuse_as_too_large(std::size_t size);

    ApiRequest request_;
    BodyLimits limits_;
    std::string url_;
    CURL* easy_ = nullptr;
    curl_slist* fields_ = nullptr;
    std::array<char, CURL_ERROR_SIZE> error_buffer_{};
    Done done_;
    CURLcode code_ = CURLE_OK;

    // One response at a time: a new one begins only with a new request (the next hop of a
    // redirect) or after an interim head, so that status, fields and body come from one.
    bool expect_status_line_ = true;
    bool head_complete_ = false;
    bool location_given_ = false;  // a Location field with a value, in the current head
    bool curl_follows_ = false;    // the final head is one libcurl goes on to follow
    bool redirecting_ = false;     // a redirect's head is in; its target not yet asked
    long followed_at_head_ = 0;  // redirects libcurl had followed when a head with a Location came
    bool stopped_after_final_ = false;
    bool stalled_ = false;
    bool head_cut_ = false;         // the answer ended before the blank line that closes its head
    Clock::time_point last_heard_;  // when the last head line or body bytes arrived
    // Body bytes of the current response libcurl read, also those it reads without handing
    // them on (the body of a 3xx whose Location it goes on to follow).
    curl_off_t body_read_ = 0;
    std::uint16_t status_ = 0;
    bool too_large_ = false;
    std::size_t announced_size_ = 0;
    std::map<std::string, std::string> headers_;
    std::string body_;
    std::optional<KeptBodyFile> kept_file_;
    std::optional<KeptBody> kept_;
    std::string keep_error_;
};

}  // namespace vintrel
