#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace vintrel {

// One answer to a page command: a reply value or a failure value, both carried as
// compact JSON text so that a large reply is never parsed again on its way out.
// A failure of this program is always a JSON string holding the failure text.
struct CommandReply {
    bool ok = true;
    std::string json;

    static CommandReply value(const nlohmann::json& value);
    // `json_text` must already be valid compact JSON.
    static CommandReply value_text(std::string json_text);
    static CommandReply failure(std::string_view text);

    // The reply as a JSON value (tests and small replies).
    [[nodiscard]] nlohmann::json parsed() const;
};

// The envelope the page's bridge unwraps, {"ok":true,"value":…} or {"ok":false,"error":…},
// as JSON text around the reply's own. A reply the page could not read (text that is not
// UTF-8, or not JSON) becomes a failure naming the command, so no server text can leave the
// page's call unsettled.
std::string page_envelope(const CommandReply& reply, std::string_view command);

}  // namespace vintrel
