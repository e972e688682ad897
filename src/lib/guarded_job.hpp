#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "command_answer.hpp"

namespace vintrel {

// Settles the caller of a job that threw; handed the failure text for the page.
using JobFailure = std::function<void(std::string_view)>;

// Runs `job` on a thread that must outlive it: an exception ends the job alone, and `failure`
// (when set) gets "The request failed inside the program: {reason}".
void run_guarded(const std::function<void()>& job, const JobFailure& failure) noexcept;

// The failure of a job that answers `answer`: rejects it, unless the job answered before it threw.
JobFailure reject_on_failure(std::shared_ptr<CommandAnswer> answer);

}  // namespace vintrel
