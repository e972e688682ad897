#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "app_context.hpp"

namespace vintrel {

inline constexpr std::size_t context_thread_stack = std::size_t{8} * 1024 * 1024;
inline constexpr const char* context_thread_name = "gen-app-context";

struct ContextThreadOutcome {
    // Set when the thread could not be started: errno of the failed start.
    int start_error = 0;
    // Empty when the work ended with a fatal error (already reported on stderr).
    std::optional<AppContext> context;
};

// Runs `work` on a new thread with an 8 MiB stack and waits for it at once.
// A non-zero `simulated_start_error` stands in for a failed pthread_create (test builds).
ContextThreadOutcome create_context_on_thread(const std::function<AppContext()>& work,
                                              int simulated_start_error = 0);

// Writes a fatal-error report for the current thread and ends the process with 101.
[[noreturn]] void fatal_exit(const std::string& text);

}  // namespace vintrel
