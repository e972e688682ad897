#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "command_dispatch.hpp"
#include "kept_bodies.hpp"
#include "reply_bodies.hpp"
#include "result.hpp"

namespace vintrel {

struct ApiRequest {
    std::string method;
    std::string url;
    std::map<std::string, std::string> headers;
    std::optional<std::string> body;
};

struct ApiResponse {
    std::uint16_t status = 0;
    std::map<std::string, std::string> headers;
    std::string body;
    // A body over the reply bound, kept aside on disk; `body` is then empty.
    std::optional<KeptBody> kept_body;
    // A body held for the page to fetch by its id; `body` is then empty.
    std::optional<HeldBody> held_body;
    // How long the exchange took on the wire, from the start to the last byte, in milliseconds.
    std::optional<double> transfer_ms;
};

// The `request` argument of "api_request"; failures are whole argument-failure texts.
// Texts are moved out of the payload, so a large body is never copied.
Result<ApiRequest> read_api_request(PageCommand& command);

// The two accepted forms; failures are the bare reasons.
Result<ApiRequest> read_api_request_object(nlohmann::json object);
Result<ApiRequest> read_api_request_array(nlohmann::json array);

std::string_view describe_api_request();

// Compact JSON text {"status":…,"headers":{…},"body":"…"}, written in one pass; with a kept
// body also "keptBody":{"id":"…","bytes":…}, with a held one "heldBody":{"id":"…","bytes":…},
// and with the transfer's time "timings":{"transferMs":…}.
std::string write_api_response(const ApiResponse& response);

}  // namespace vintrel
