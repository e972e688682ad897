#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "command_answer.hpp"

namespace vintrel {

// A command's argument payload: the JSON arguments object, or raw bytes.
using CommandPayload = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// One command from the page, as the shell hands it over.
struct PageCommand {
    std::string name;
    CommandPayload payload;
    CommandAnswer answer;
};

// Takes the program's own commands. Returns false, leaving the command untouched and
// unanswered, when the name is not one of them; the shell then answers
// "Command {name} not found". When it returns true the command has been taken: it is
// answered, or (every command that may wait: a request, a file to write, the keyring) moved
// into a task that answers later from another thread, so the caller must not use it any more.
bool command_dispatch(PageCommand& command);

}  // namespace vintrel
