#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "command_dispatch.hpp"
#include "result.hpp"

namespace vintrel {

// How a wrong value is named in type failures: "null", "integer `5`", "string \"x\"", "map" ...
std::string describe_found(const nlohmann::json& value);

// "invalid type: {found}, expected {expected}"
std::string invalid_type_text(const nlohmann::json& found, std::string_view expected);

// "invalid args `{key}` for command `{command}`: {reason}"
std::string argument_failure_text(std::string_view command, std::string_view key,
                                  std::string_view reason);

// The payload object's member `key`. Failures are whole argument-failure texts.
Result<const nlohmann::json*> ipc_get_argument(const PageCommand& command, std::string_view key);

// The member `key` moved out of the payload, for a command that owns it.
Result<nlohmann::json> ipc_take_argument(PageCommand& command, std::string_view key);

// The member `key`, which must be a JSON string; `expected` names the wanted type.
Result<std::string> ipc_text_argument(const PageCommand& command, std::string_view key,
                                      std::string_view expected = "a string");

}  // namespace vintrel
