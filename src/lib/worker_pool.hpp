#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "guarded_job.hpp"

namespace vintrel {

// A few threads for work of the commands that must not hold the thread that dispatches
// (decoding and escaping response bodies; writing files and asking the keyring on lanes of
// their own, `command_lanes.hpp`). Its threads live for the process.
class WorkerPool {
  public:
    explicit WorkerPool(unsigned threads);

    // The pool that writes the replies of requests; started on first use.
    static WorkerPool& shared();

    // A job that throws ends alone: `failure` settles its caller and the thread goes on.
    void post(std::function<void()> job, JobFailure failure);

  private:
    struct Job {
        std::function<void()> run;
        JobFailure failure;
    };

    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
};

}  // namespace vintrel
