#include "command_reply.hpp"

#include <utility>

namespace vintrel {

CommandReply CommandReply::value(const nlohmann::json& value) { return {true, value.dump()}; }

CommandReply CommandReply::value_text(std::string json_text) {
    return {true, std::move(json_text)};
}

CommandReply CommandReply::failure(std::string_view text) {
    return {false, nlohmann::json(std::string(text))
                       .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

nlohmann::json CommandReply::parsed() const { return nlohmann::json::parse(json); }

}  // namespace vintrel
