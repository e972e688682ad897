#pragma once

#include "command_dispatch.hpp"

namespace vintrel {

// Moves the command into a task of its own and returns at once; the task reads the
// `request` argument, performs the HTTP exchange and answers the command.
void start_api_request(PageCommand& command);

}  // namespace vintrel
