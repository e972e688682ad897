#pragma once

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "guarded_job.hpp"
#include "http_transfer.hpp"

namespace vintrel {

// The one I/O thread: drives every transfer in flight through libcurl's multi interface,
// so a waiting request holds no thread, and ends a transfer whose body stalled. Started on first
// use; lives for the process.
class HttpEngine {
  public:
    static HttpEngine& shared();

    // Takes the transfer; its done callback runs on the I/O thread when it finishes and
    // should hand any heavy work elsewhere.
    void start(std::unique_ptr<HttpTransfer> transfer);

    // Runs a short job on the I/O thread (setting a transfer up), sparing a thread hop. A job
    // that throws ends alone: `failure` settles its caller and the engine goes on.
    void post(std::function<void()> job, JobFailure failure);

  private:
    struct Job {
        std::function<void()> run;
        JobFailure failure;
    };

    HttpEngine();
    void run();
    void adopt_incoming();
    void collect_finished();
    // Ends the transfers whose body stalled; returns how long the loop may sleep before the next
    // one could, in milliseconds.
    int end_stalled();
    std::unique_ptr<HttpTransfer> take_running(std::size_t index);
    void add(std::unique_ptr<HttpTransfer> transfer);
    // Marks the loop as about to sleep unless work is waiting; false means go round again.
    bool go_to_sleep();

    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    std::vector<std::unique_ptr<HttpTransfer>> incoming_;
    std::vector<Job> jobs_;
    std::vector<std::unique_ptr<HttpTransfer>> running_;
    std::thread::id io_thread_;
    bool sleeping_ = false;  // guarded by mutex_
};

}  // namespace vintrel
