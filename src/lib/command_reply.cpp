#include "command_reply.hpp"

#include <utility>

namespace vintrel {

CommandReply CommandReply::value(const nlohmann::json& value) {
    // Ill-formed UTF-8 in a text becomes U+FFFD rather than an exception on the way out.
    return {true, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

CommandReply CommandReply::value_text(std::string json_text) {
    return {true, std::move(json_text)};
}

CommandReply CommandReply::failure(std::string_view text) {
    return {false, nlohmann::json(std::string(text))
                       .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

nlohmann::json CommandReply::parsed() const { return nlohmann::json::parse(json); }

}  // namespace vintrel
