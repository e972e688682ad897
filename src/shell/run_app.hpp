#pragma once

#include <span>

namespace vintrel {

// Assembles the application, has its context built and runs it; never returns.
// The process arguments go to the shell untouched (it knows "--automation").
[[noreturn]] void run_app(std::span<char* const> args);

}  // namespace vintrel
