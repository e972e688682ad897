#pragma once

#include "command_dispatch.hpp"
#include "http_transfer.hpp"

namespace vintrel {

// Moves the command into a task of its own and returns at once; the task reads the
// `request` argument, performs the HTTP exchange and answers the command.
void start_api_request(PageCommand& command);

// The same with other body limits (the tests' small bounds and stores of their own).
void start_api_request(PageCommand& command, BodyLimits limits);

}  // namespace vintrel
