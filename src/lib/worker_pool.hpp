#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace vintrel {

// A few threads for CPU work of the commands (decoding and
// escaping response bodies). Started on first use; lives for the process.
class WorkerPool {
  public:
    static WorkerPool& shared();

    void post(std::function<void()> job);

  private:
    explicit WorkerPool(unsigned threads);
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
};

}  // namespace vintrel
