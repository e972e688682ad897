/*
 * A fixed set of detached threads takes jobs from one queue in post order. post appends under the
 * mutex and wakes one thread. Each thread loops forever, waiting until the queue is non-empty,
 * moving the front job out and running it through run_guarded outside the lock.
 */
#include "worker_pool.hpp"

#include <algorithm>
#include <thread>

namespace vintrel {

WorkerPool& WorkerPool::shared() {
    // Never destroyed: its threads may still run while the process exits.
    static WorkerPool* pool =
        new WorkerPool(std::clamp(std::thread::hardware_concurrency(), 2U, 4U));
    return *pool;
}

WorkerPool::WorkerPool(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) std::thread([this] { run(); }).detach();
}

void WorkerPool::post(std::function<void()> job, JobFailure failure) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(job), std::move(failure)});
    }
    wake_.notify_one();
}

void WorkerPool::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return !jobs_.empty(); });
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        run_guarded(job.run, job.failure);
    }
}

}  // namespace vintrel
