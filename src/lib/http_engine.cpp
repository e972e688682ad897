#include "http_engine.hpp"

#include <algorithm>
#include <thread>

namespace vintrel {

HttpEngine& HttpEngine::shared() {
    // Never destroyed: transfers may still be in flight while the process exits.
    static HttpEngine* engine = new HttpEngine();
    return *engine;
}

HttpEngine::HttpEngine() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    std::thread([this] { run(); }).detach();
}

void HttpEngine::start(std::unique_ptr<HttpTransfer> transfer) {
    {
        const std::lock_guard lock(mutex_);
        incoming_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(multi_);
}

void HttpEngine::post(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    curl_multi_wakeup(multi_);
}

void HttpEngine::adopt_incoming() {
    std::vector<std::function<void()>> jobs;
    {
        const std::lock_guard lock(mutex_);
        jobs.swap(jobs_);
    }
    for (auto& job : jobs) job();
    std::vector<std::unique_ptr<HttpTransfer>> batch;
    {
        const std::lock_guard lock(mutex_);
        batch.swap(incoming_);
    }
    for (auto& transfer : batch) {
        const CURLMcode added = curl_multi_add_handle(multi_, transfer->handle());
        if (added != CURLM_OK) {
            HttpTransfer::finish(std::move(transfer), CURLE_FAILED_INIT);
            continue;
        }
        running_.push_back(std::move(transfer));
    }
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
        std::unique_ptr<HttpTransfer> transfer = std::move(*found);
        *found = std::move(running_.back());
        running_.pop_back();
        HttpTransfer::finish(std::move(transfer), code);
    }
}

void HttpEngine::run() {
    for (;;) {
        adopt_incoming();
        int active = 0;
        curl_multi_perform(multi_, &active);
        collect_finished();
        // Sleeps until a socket is ready, libcurl's next timeout, or start() wakes it.
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
}

}  // namespace vintrel
