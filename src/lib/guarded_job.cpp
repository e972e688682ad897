/*
 * Runs a job so that no exception leaves it, turning each kind of throw into one failure text for
 * an optional callback, and builds the callback that rejects a command still unanswered.
 */
#include "guarded_job.hpp"

#include <exception>
#include <new>
#include <string>
#include <utility>

namespace vintrel {
namespace {

constexpr std::string_view failure_prefix = "The request failed inside the program: ";

void report(const JobFailure& failure, std::string_view reason) noexcept {
    if (!failure) return;
    // The callback may throw too (building the text can fail to allocate); caught so the noexcept
    // holds.
    try {
        failure(std::string(failure_prefix) + std::string(reason));
    } catch (...) {
        // Nothing is left to tell the caller with; the thread goes on.
    }
}

}  // namespace

void run_guarded(const std::function<void()>& job, const JobFailure& failure) noexcept {
    try {
        job();
    } catch (const std::bad_alloc&) {
        report(failure, "out of memory");
    } catch (const std::exception& error) {
        report(failure, error.what());
    } catch (...) {
        report(failure, "an unknown error");
    }
}

JobFailure reject_on_failure(std::shared_ptr<CommandAnswer> answer) {
    // The captured pointer keeps the answer alive as long as this callback exists.
    return [answer = std::move(answer)](std::string_view text) {
        if (!answer->answered()) answer->reject(text);
    };
}

}  // namespace vintrel
