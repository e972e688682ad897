#pragma once

#include <chrono>
#include <string>

namespace vintrel::bench {

// A one-thread HTTP server on 127.0.0.1 that answers every request with `response`
// once `delay` has passed since its connection was accepted. Runs until the process
// ends; returns the port after the socket listens.
int start_delayed_server(std::string response, std::chrono::milliseconds delay);

}  // namespace vintrel::bench
