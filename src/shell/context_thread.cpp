/*
 * Builds the AppContext on a named thread with its own stack size and waits for it at once, so the
 * caller blocks until the work ends. An exception from the work is caught on that thread and
 * reported to stderr, and it leaves the outcome's context empty. fatal_exit writes the same kind
 * of report and ends the process.
 */
#include "context_thread.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace vintrel {

namespace {

// Lives on the caller's stack; this is sound only because the caller joins before returning.
struct ThreadWork {
    const std::function<AppContext()>* work;
    std::optional<AppContext> result;
};

void report(const char* thread, const std::string& text) {
    std::fprintf(stderr, "\nthread '%s' failed fatally:\n%s\n", thread, text.c_str());
    std::fflush(stderr);
}

void* run_work(void* data) {
    auto* job = static_cast<ThreadWork*>(data);
    try {
        job->result = (*job->work)();
    } catch (const std::exception& error) {
        report(context_thread_name, error.what());
    } catch (...) {
        report(context_thread_name, "unknown error");
    }
    return nullptr;
}

}  // namespace

ContextThreadOutcome create_context_on_thread(const std::function<AppContext()>& work,
                                              int simulated_start_error) {
    ThreadWork job{&work, std::nullopt};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, context_thread_stack);
    pthread_t thread{};
    // A simulated error skips pthread_create, so no thread exists to name or join.
    int rc = simulated_start_error ? simulated_start_error
                                   : pthread_create(&thread, &attr, run_work, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) return {rc, std::nullopt};
    // The name has 15 characters, within the 16 bytes Linux allows with the terminator.
    pthread_setname_np(thread, context_thread_name);
    pthread_join(thread, nullptr);
    return {0, std::move(job.result)};
}

void fatal_exit(const std::string& text) {
    report("main", text);
    std::exit(101);
}

}  // namespace vintrel
