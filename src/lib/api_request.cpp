#include "api_request.hpp"

#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "api_records.hpp"
#include "guarded_job.hpp"
#include "http_engine.hpp"
#include "http_syntax.hpp"
#include "http_transfer.hpp"
#include "json_string.hpp"
#include "reply_bodies.hpp"
#include "utf8_text.hpp"
#include "worker_pool.hpp"

namespace vintrel {
namespace {

// Up to this many bytes as written into the reply, a body travels inside it: below that the
// page's fetch of a held body costs more than the reply's own conversion (bench/README.md).
constexpr std::size_t inline_body_limit = std::size_t{64} * 1024;

// The exchange's time on the wire, as the client measured it.
std::optional<double> transfer_ms(HttpTransfer& transfer) {
    curl_off_t micros = 0;
    if (curl_easy_getinfo(transfer.handle(), CURLINFO_TOTAL_TIME_T, &micros) != CURLE_OK)
        return std::nullopt;
    return static_cast<double>(micros) / 1000.0;
}

// A body small enough to travel inside the reply, as text: ill-formed UTF-8 becomes U+FFFD
// here, as the page's decoder makes it of a held body.
std::optional<std::string> inline_text(const std::string& bytes) {
    if (bytes.size() > inline_body_limit) return std::nullopt;
    std::string text = utf8_lossy(bytes);
    if (json_string_size(text) > inline_body_limit) return std::nullopt;
    return text;
}

// Status, fields and timings of a finished exchange, without its body.
ApiResponse response_head(HttpTransfer& transfer) {
    ApiResponse response;
    response.status = transfer.status();
    response.headers = transfer.take_headers();
    response.transfer_ms = transfer_ms(transfer);
    return response;
}

// Runs once the exchange has ended (on the I/O thread for a small body, else on a worker):
// status, fields and body become the reply. A small body is written into it as text; a larger
// one is held, exactly as sent, for the page to fetch by its id, so that no large text is
// escaped here nor turned into a script value on the UI thread. What is over the reply bound
// was already kept aside on disk while it arrived.
void answer_from(std::unique_ptr<HttpTransfer> transfer, CommandAnswer& answer,
                 const std::string& url) {
    if (!transfer->succeeded()) {
        if (transfer->failed_in_body())
            return answer.reject("Failed to read response body: " + transfer->error_text());
        return answer.reject("Request to " + url + " failed: " + transfer->error_text());
    }
    std::string json;
    try {
        ApiResponse response = response_head(*transfer);
        response.kept_body = transfer->take_kept_body();
        std::string bytes = transfer->take_body();
        transfer.reset();
        if (!response.kept_body) {
            if (auto text = inline_text(bytes))
                response.body = std::move(*text);
            else
                response.held_body = ReplyBodyStore::shared().hold(std::move(bytes));
        }
        json = write_api_response(response);
    } catch (const std::bad_alloc&) {
        // A body too large for this machine fails this call, not the process.
        return answer.reject(
            "Failed to read response body: error decoding response body: out of memory");
    } catch (const std::runtime_error& error) {
        // No random bytes to name a held body with.
        return answer.reject(std::string("Failed to read response body: ") + error.what());
    }
    answer.respond(CommandReply::value_text(std::move(json)));
}

// Settles the command when a job of its exchange throws.
JobFailure reject_command(const std::shared_ptr<PageCommand>& command) {
    return reject_on_failure(std::shared_ptr<CommandAnswer>(command, &command->answer));
}

// Runs on the I/O thread: reading moves the texts out of the payload, so it stays cheap
// whatever the size of the body.
void run_task(const std::shared_ptr<PageCommand>& command, BodyLimits limits) {
    auto request = read_api_request(*command);
    if (!request.ok()) return command->answer.reject(request.error());
    const std::string method = request.value().method;
    if (!is_http_token(method))
        return command->answer.reject("Invalid HTTP method '" + method + "': invalid HTTP method");

    HttpEngine& engine = HttpEngine::shared();
    std::string url = request.value().url;
    auto transfer = HttpTransfer::create(std::move(request.value()), limits);
    if (!transfer.ok())
        return command->answer.reject("Request to " + url + " failed: " + transfer.error());

    transfer.value()->on_done(
        [command, url = std::move(url)](std::unique_ptr<HttpTransfer> finished) {
            // A small reply is written at once; decoding and escaping a large body is kept
            // off the I/O thread. std::function needs a copyable job, hence the raw pointer.
            if (finished->body_size() <= inline_body_limit) {
                return run_guarded([&] { answer_from(std::move(finished), command->answer, url); },
                                   reject_command(command));
            }
            HttpTransfer* raw = finished.release();
            WorkerPool::shared().post(
                [command, url, raw] {
                    answer_from(std::unique_ptr<HttpTransfer>(raw), command->answer, url);
                },
                reject_command(command));
        });
    engine.start(std::move(transfer.value()));
}

}  // namespace

void start_api_request(PageCommand& command) { start_api_request(command, default_body_limits()); }

void start_api_request(PageCommand& command, BodyLimits limits) {
    auto owned = std::make_shared<PageCommand>(std::move(command));
    HttpEngine::shared().post([owned, limits] { run_task(owned, limits); }, reject_command(owned));
}

}  // namespace vintrel
