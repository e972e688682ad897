#include "command_answer.hpp"

#include <cassert>
#include <utility>

namespace vintrel {

CommandAnswer::CommandAnswer(Sink sink) : sink_(std::move(sink)) {}

CommandAnswer::CommandAnswer(CommandAnswer&& other) noexcept
    : sink_(std::exchange(other.sink_, nullptr)) {}

CommandAnswer& CommandAnswer::operator=(CommandAnswer&& other) noexcept {
    if (this != &other) sink_ = std::exchange(other.sink_, nullptr);
    return *this;
}

void CommandAnswer::respond(CommandReply reply) {
    // Take the sink first so that an answer given from inside the sink is the second one.
    Sink sink = std::exchange(sink_, nullptr);
    assert(sink && "a page command was answered twice");
    if (sink) sink(std::move(reply));
}

}  // namespace vintrel
