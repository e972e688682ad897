/*
 * Turns the page's `request` argument of "api_request" into an ApiRequest, and turns an
 * ApiResponse into the JSON text sent back. The argument is read either as an object keyed by
 * field name or as a four-element array ordered method, url, headers, body. Both forms go through
 * read_field, which moves strings out of the JSON rather than copying them. write_api_response
 * measures the whole output first and then writes it into one preallocated string.
 */
#include "api_records.hpp"

#include <array>
#include <charconv>
#include <cstring>
#include <utility>

#include "ipc_arguments.hpp"
#include "json_string.hpp"

namespace vintrel {
namespace {

using nlohmann::json;

// Gives texts such as 'invalid length 3, expected struct ApiRequest with 4 elements'.
std::string length_text(std::size_t count, std::string_view expected) {
    std::string text = "invalid length " + std::to_string(count) + ", expected ";
    text += expected;
    return text;
}

// Reads one field's value into `request`; nullopt when it reads, else the reason.
std::string take_string(json& value) { return std::move(value.get_ref<std::string&>()); }

// Any name other than method, url or headers is read as body, so callers pass only names from
// field_order. The first header whose value is not a string fails the field; headers moved before
// it remain in the request.
std::optional<std::string> read_field(std::string_view field, json& value, ApiRequest& request) {
    if (field == "method" || field == "url") {
        if (!value.is_string()) return invalid_type_text(value, "a string");
        (field == "method" ? request.method : request.url) = take_string(value);
        return std::nullopt;
    }
    if (field == "headers") {
        if (!value.is_object()) return invalid_type_text(value, "a map");
        for (auto& [name, text] : value.items()) {
            if (!text.is_string()) return invalid_type_text(text, "a string");
            request.headers.emplace(name, take_string(text));
        }
        return std::nullopt;
    }
    // body
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) return invalid_type_text(value, "a string");
    request.body = take_string(value);
    return std::nullopt;
}

constexpr std::array<std::string_view, 4> field_order{"method", "url", "headers", "body"};

}  // namespace

std::string_view describe_api_request() { return "struct ApiRequest"; }

Result<ApiRequest> read_api_request_object(json object) {
    ApiRequest request;
    // Only method, url and headers are required; body, at index 3, is never marked.
    bool seen[3] = {false, false, false};
    // nlohmann keeps members sorted by key, the order in which problems are reported.
    for (auto& [key, value] : object.items()) {
        // Keys that are not in field_order match nothing and are ignored.
        for (std::size_t i = 0; i < field_order.size(); ++i) {
            if (key != field_order[i]) continue;
            if (auto reason = read_field(key, value, request)) return Failure{*reason};
            if (i < 3) seen[i] = true;
        }
    }
    // Missing fields are reported in field_order, and only when no type error has already
    // returned: an object with only `url` fails with missing field `method`.
    for (std::size_t i = 0; i < 3; ++i) {
        if (!seen[i]) return Failure{"missing field `" + std::string(field_order[i]) + "`"};
    }
    return request;
}

Result<ApiRequest> read_api_request_array(json array) {
    ApiRequest request;
    // All four elements are read before the array is judged too long. A five-element array with a
    // bad first element reports the type error; one with four valid elements reports 'invalid
    // length 5, expected fewer elements in array'.
    for (std::size_t i = 0; i < field_order.size(); ++i) {
        if (i >= array.size())
            return Failure{length_text(array.size(), "struct ApiRequest with 4 elements")};
        if (auto reason = read_field(field_order[i], array[i], request)) return Failure{*reason};
    }
    if (array.size() > field_order.size())
        return Failure{length_text(array.size(), "fewer elements in array")};
    return request;
}

Result<ApiRequest> read_api_request(PageCommand& command) {
    auto argument = ipc_take_argument(command, "request");
    if (!argument.ok()) return Failure{argument.error()};
    json value = std::move(argument.value());
    // Any JSON that is neither an object nor an array fails, with 'struct ApiRequest' named as the
    // expected type.
    auto request =
        value.is_object() ? read_api_request_object(std::move(value))
        : value.is_array()
            ? read_api_request_array(std::move(value))
            : Result<ApiRequest>(Failure{invalid_type_text(value, describe_api_request())});
    // Here the bare reason gets the command and argument names; the two readers return it
    // unwrapped.
    if (!request.ok())
        return Failure{argument_failure_text(command.name, "request", request.error())};
    return request;
}

std::string write_api_response(const ApiResponse& response) {
    // Sized exactly first, then written in one pass: a large body is copied once and
    // the buffer never grows.
    const std::string status = std::to_string(response.status);
    // The literal holds the fixed punctuation of the three base members. Each header adds its two
    // strings plus 2, for the colon and a comma.
    std::size_t size =
        status.size() + std::string_view(R"({"status":,"headers":{},"body":})").size();
    for (const auto& [name, value] : response.headers)
        size += json_string_size(name) + json_string_size(value) + 2;
    size += json_string_size(response.body);
    // The optional members are built in `tail` first, because their size must be known before the
    // buffer is allocated.
    std::string tail;
    auto named_body = [&tail](std::string_view name, std::string_view id, std::uint64_t bytes) {
        tail += R"(,")";
        tail += name;
        tail += R"(":{"id":)";
        append_json_string(tail, id);
        tail += R"(,"bytes":)" + std::to_string(bytes) + "}";
    };
    if (response.kept_body)
        named_body("keptBody", response.kept_body->id, response.kept_body->bytes);
    if (response.held_body)
        named_body("heldBody", response.held_body->id, response.held_body->bytes);
    if (response.transfer_ms) {
        // to_chars: the locale's decimal comma never reaches the JSON.
        std::array<char, 32> number{};
        // A transfer of 12.5 ms is written as 12.500; if formatting fails, 0 is written.
        const auto written = std::to_chars(number.data(), number.data() + number.size(),
                                           *response.transfer_ms, std::chars_format::fixed, 3);
        tail += R"(,"timings":{"transferMs":)";
        if (written.ec == std::errc())
            tail.append(number.data(), written.ptr);
        else
            tail += "0";
        tail += "}";
    }
    size += tail.size();

    // The buffer is filled with zeros and then overwritten. write_json_string returns the position
    // just past what it wrote, which keeps `cursor` in step.
    std::string out(size, '\0');
    char* cursor = out.data();
    auto put = [&cursor](std::string_view text) {
        std::memcpy(cursor, text.data(), text.size());
        cursor += text.size();
    };
    put(R"({"status":)");
    put(status);
    put(R"(,"headers":{)");
    bool first = true;
    for (const auto& [name, value] : response.headers) {
        if (!first) put(",");
        first = false;
        cursor = write_json_string(cursor, name);
        put(":");
        cursor = write_json_string(cursor, value);
    }
    put(R"(},"body":)");
    cursor = write_json_string(cursor, response.body);
    put(tail);
    put("}");
    out.resize(
        static_cast<std::size_t>(cursor - out.data()));  // the estimate may be one separator over
    return out;
}

}  // namespace vintrel
