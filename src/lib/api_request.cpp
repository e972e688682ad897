#include "api_request.hpp"

#include <memory>
#include <new>
#include <utility>

#include "api_records.hpp"
#include "guarded_job.hpp"
#include "http_engine.hpp"
#include "http_syntax.hpp"
#include "http_transfer.hpp"
#include "json_string.hpp"
#include "reply_limit.hpp"
#include "utf8_text.hpp"
#include "worker_pool.hpp"

namespace vintrel {
namespace {

constexpr std::size_t inline_body_limit = std::size_t{64} * 1024;

// The reply of a body kept aside: status and fields, an empty body and the kept body's id.
std::string kept_reply(HttpTransfer& transfer, KeptBody kept) {
    ApiResponse response;
    response.status = transfer.status();
    response.headers = transfer.take_headers();
    response.kept_body = std::move(kept);
    return write_api_response(response);
}

// Runs once the exchange has ended (on the I/O thread for a small body, else on a worker):
// status, fields and body become the reply.
void answer_from(std::unique_ptr<HttpTransfer> transfer, CommandAnswer& answer,
                 const std::string& url) {
    if (!transfer->succeeded()) {
        if (transfer->failed_in_body())
            return answer.reject("Failed to read response body: " + transfer->error_text());
        return answer.reject("Request to " + url + " failed: " + transfer->error_text());
    }
    std::string json;
    try {
        if (auto kept = transfer->take_kept_body())
            return answer.respond(
                CommandReply::value_text(kept_reply(*transfer, std::move(*kept))));
        const BodyLimits limits = transfer->limits();
        std::string bytes = transfer->take_body();
        // Control characters grow six-fold when escaped, an ill-formed byte three-fold: the
        // bound holds for the reply, and a body that passes it there is kept aside as sent.
        std::optional<std::string> repaired = utf8_repaired(bytes);
        const std::size_t written = json_string_size(repaired ? *repaired : bytes);
        if (written > limits.reply) {
            if (limits.store == nullptr)
                return answer.reject("Failed to read response body: " +
                                     too_large_reason(written, limits.reply, BodyBound::shown));
            auto kept = limits.store->keep_bytes(bytes);
            if (!kept.ok())
                return answer.reject(
                    "Failed to read response body: error decoding response body: " + kept.error());
            return answer.respond(
                CommandReply::value_text(kept_reply(*transfer, std::move(kept.value()))));
        }
        ApiResponse response;
        response.status = transfer->status();
        response.headers = transfer->take_headers();
        response.body = repaired ? std::move(*repaired) : std::move(bytes);
        transfer.reset();
        json = write_api_response(response);
    } catch (const std::bad_alloc&) {
        // A body too large for this machine fails this call, not the process.
        return answer.reject(
            "Failed to read response body: error decoding response body: out of memory");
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
