#include "http_engine.hpp"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace vintrel {
namespace {

// The done callback settles its own call; the guard only keeps the loop alive.
void finish(std::unique_ptr<HttpTransfer> transfer, CURLcode code) {
    run_guarded([&transfer, code] { HttpTransfer::finish(std::move(transfer), code); }, nullptr);
}

// The loop looks at the transfers at least this often.
constexpr std::chrono::milliseconds longest_sleep{1000};

// libcurl's global state comes first: the multi handle needs it.
CURLM* start_multi() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return curl_multi_init();
}

}  // namespace

HttpEngine& HttpEngine::shared() {
    // Never destroyed: transfers may still be in flight while the process exits.
    static auto* engine = new HttpEngine();
    return *engine;
}

HttpEngine::HttpEngine() : multi_(start_multi()) {
    std::thread io([this] { run(); });
    io_thread_ = io.get_id();
    io.detach();
}

void HttpEngine::start(std::unique_ptr<HttpTransfer> transfer) {
    // From a job on the I/O thread the handle joins at once, without a wake-up round.
    if (std::this_thread::get_id() == io_thread_) return add(std::move(transfer));
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        incoming_.push_back(std::move(transfer));
        wake = std::exchange(sleeping_, false);
    }
    if (wake) curl_multi_wakeup(multi_);
}

void HttpEngine::post(std::function<void()> job, JobFailure failure) {
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(job), std::move(failure)});
        wake = std::exchange(sleeping_, false);
    }
    // A busy loop picks the job up on its next round; only a sleeping one needs the call.
    if (wake) curl_multi_wakeup(multi_);
}

void HttpEngine::add(std::unique_ptr<HttpTransfer> transfer) {
    const CURLMcode added = curl_multi_add_handle(multi_, transfer->handle());
    if (added != CURLM_OK) return finish(std::move(transfer), CURLE_FAILED_INIT);
    running_.push_back(std::move(transfer));
}

void HttpEngine::adopt_incoming() {
    std::vector<Job> jobs;
    {
        const std::lock_guard lock(mutex_);
        jobs.swap(jobs_);
    }
    for (const auto& job : jobs) run_guarded(job.run, job.failure);
    std::vector<std::unique_ptr<HttpTransfer>> batch;
    {
        const std::lock_guard lock(mutex_);
        batch.swap(incoming_);
    }
    for (auto& transfer : batch) add(std::move(transfer));
}

bool HttpEngine::go_to_sleep() {
    const std::lock_guard lock(mutex_);
    sleeping_ = jobs_.empty() && incoming_.empty();
    return sleeping_;
}

void HttpEngine::collect_finished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        const CURLcode code = message->data.result;
        curl_multi_remove_handle(multi_, easy);
        const auto found =
            std::find_if(running_.begin(), running_.end(),
                         [easy](const auto& transfer) { return transfer->handle() == easy; });
        if (found == running_.end()) continue;
        finish(take_running(static_cast<std::size_t>(found - running_.begin())), code);
    }
}

std::unique_ptr<HttpTransfer> HttpEngine::take_running(std::size_t index) {
    std::unique_ptr<HttpTransfer> transfer = std::move(running_[index]);
    running_[index] = std::move(running_.back());
    running_.pop_back();
    return transfer;
}

int HttpEngine::end_stalled() {
    const auto now = HttpTransfer::Clock::now();
    auto sleep = longest_sleep;
    for (std::size_t i = 0; i < running_.size();) {
        const auto deadline = running_[i]->stall_deadline();
        if (!deadline || *deadline > now) {
            if (deadline)
                sleep =
                    std::min(sleep, std::chrono::ceil<std::chrono::milliseconds>(*deadline - now));
            ++i;
            continue;
        }
        std::unique_ptr<HttpTransfer> transfer = take_running(i);
        curl_multi_remove_handle(multi_, transfer->handle());
        run_guarded([&transfer] { HttpTransfer::finish_stalled(std::move(transfer)); }, nullptr);
    }
    return static_cast<int>(sleep.count());
}

void HttpEngine::run() {
    for (;;) {
        adopt_incoming();
        int active = 0;
        curl_multi_perform(multi_, &active);
        collect_finished();
        const int sleep_ms = end_stalled();
        // Sleeps until a socket is ready, libcurl's next timeout, a body's stall deadline, or
        // start() wakes it.
        if (!go_to_sleep()) continue;
        curl_multi_poll(multi_, nullptr, 0, sleep_ms, nullptr);
        const std::lock_guard lock(mutex_);
        sleeping_ = false;
    }
}

}  // namespace vintrel
