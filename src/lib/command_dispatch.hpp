#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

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

// Takes the program's own commands. Returns false, leaving the command unanswered,
// when the name is not one of them; the shell then answers "Command {name} not found".
// "api_request" is answered later, from another thread.
bool command_dispatch(PageCommand& command);

}  // namespace vintrel
