#include "command_reply.hpp"

#include <string>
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

std::string page_envelope(const CommandReply& reply, std::string_view command) {
    // The reader checks every text for well-formed UTF-8, as the page's JSON.parse needs.
    if (!nlohmann::json::accept(reply.json)) {
        return page_envelope(CommandReply::failure("The reply to command " + std::string(command) +
                                                   " could not be read by the page"),
                             command);
    }
    const std::string_view head = reply.ok ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)";
    std::string envelope;
    envelope.reserve(head.size() + reply.json.size() + 1);
    envelope.append(head).append(reply.json).push_back('}');
    return envelope;
}

}  // namespace vintrel
