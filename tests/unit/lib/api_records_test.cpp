/*
 * Tests how the api_request command's request argument is read and how its response JSON is
 * written. read wraps a request value in a PageCommand the way a page sends it, and reason_of
 * turns the result into its error text, so each case pins the exact message. The writer tests
 * compare whole output strings. That pins the member order, the number formats and which
 * characters get escaped.
 */
#include "api_records.hpp"

#include <gtest/gtest.h>

#include "command_runner.hpp"

namespace vintrel {
namespace {

using nlohmann::json;

Result<ApiRequest> read(const json& request) {
    PageCommand command{"api_request", json{{"request", request}}, {}};
    return read_api_request(command);
}

// A request that reads fine yields the marker "<read>", which never equals an expected error, so
// the mismatch shows plainly in the failure.
std::string reason_of(const json& request) {
    auto result = read(request);
    return result.ok() ? "<read>" : result.error();
}

TEST(ReadApiRequest, FailuresComeInFieldOrderWithExactTexts) {
    const std::string prefix = "invalid args `request` for command `api_request`: ";
    const json headers = json::object();
    // Type failures follow the key order of nlohmann::json objects, which is sorted (body,
    // headers, method, url). When fields are missing, only the first missing one in the order
    // method, url, headers is named, as the first four object cases show. Keys are case-sensitive.
    // The array form needs exactly four elements and is checked element by element.
    const struct {
        json request;
        std::string reason;
    } cases[] = {
        {"GET", R"(invalid type: string "GET", expected struct ApiRequest)"},
        {nullptr, "invalid type: null, expected struct ApiRequest"},
        {3.5, "invalid type: floating point `3.5`, expected struct ApiRequest"},
        {json{{"method", "GET"}, {"url", "u"}}, "missing field `headers`"},
        {json{{"url", "u"}, {"headers", headers}}, "missing field `method`"},
        {json{{"method", "GET"}, {"headers", headers}}, "missing field `url`"},
        {json::object(), "missing field `method`"},
        // body sorts before method, so its type failure comes first
        {json{{"method", 5}, {"body", 5}, {"url", "u"}, {"headers", headers}},
         "invalid type: integer `5`, expected a string"},
        {json{{"url", true}, {"headers", headers}},
         "invalid type: boolean `true`, expected a string"},
        {json{{"Method", "GET"}, {"url", "u"}, {"headers", headers}}, "missing field `method`"},
        {json{{"method", "GET"}, {"url", "u"}, {"headers", json::array()}},
         "invalid type: sequence, expected a map"},
        {json{{"method", "GET"}, {"url", "u"}, {"headers", {{"a", "1"}, {"b", 2}}}},
         "invalid type: integer `2`, expected a string"},
        {json{{"method", "GET"}, {"url", "u"}, {"headers", headers}, {"body", json::object()}},
         "invalid type: map, expected a string"},
        {json::array(), "invalid length 0, expected struct ApiRequest with 4 elements"},
        {json::array({"GET", "u", headers}),
         "invalid length 3, expected struct ApiRequest with 4 elements"},
        {json::array({"GET", "u", headers, nullptr, 1}),
         "invalid length 5, expected fewer elements in array"},
        // a wrong type is reported before a missing later element
        {json::array({"GET", 7}), "invalid type: integer `7`, expected a string"},
        {json::array({"GET", "u", "h", nullptr}), R"(invalid type: string "h", expected a map)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reason_of(c.request), prefix + c.reason) << c.request.dump();

    // An args object without the request key gets its own wording, behind the same prefix.
    PageCommand without{"api_request", json{{"req", 1}}, {}};
    EXPECT_EQ(read_api_request(without).error(),
              "invalid args `request` for command `api_request`: command api_request missing "
              "required key request");
}

TEST(ReadApiRequest, ObjectAndArrayFormsReadAlike) {
    const json headers = {{"Accept", "application/json"}, {"", ""}};
    // Unknown keys are ignored, and a null body counts as no body. The four-element array reads
    // the same fields by position. The empty header name and its empty value pass through
    // unchanged.
    const json forms[] = {
        {{"method", "GET"}, {"url", "http://h/x"}, {"headers", headers}, {"extra", {1, 2}}},
        {{"method", "GET"}, {"url", "http://h/x"}, {"headers", headers}, {"body", nullptr}},
        json::array({"GET", "http://h/x", headers, nullptr}),
    };
    for (const auto& form : forms) {
        auto request = read(form);
        ASSERT_TRUE(request.ok()) << request.error();
        EXPECT_EQ(request.value().method, "GET");
        EXPECT_EQ(request.value().url, "http://h/x");
        EXPECT_EQ(request.value().headers.size(), 2U);
        EXPECT_EQ(request.value().headers.at(""), "");
        EXPECT_FALSE(request.value().body.has_value());
    }
    // An empty string body stays present, which is not the same as a missing or null body.
    auto empty_body =
        read({{"method", "PUT"}, {"url", "u"}, {"headers", json::object()}, {"body", ""}});
    ASSERT_TRUE(empty_body.ok());
    EXPECT_EQ(empty_body.value().body, std::optional<std::string>(""));
}

TEST(WriteApiResponse, CompactMembersInOrderWithMinimalEscapes) {
    // With no kept or held body and no timing, only status, headers and body are written, with no
    // spaces.
    EXPECT_EQ(write_api_response({.status = 204,
                                  .headers = {},
                                  .body = "",
                                  .kept_body = {},
                                  .held_body = {},
                                  .transfer_ms = {}}),
              R"({"status":204,"headers":{},"body":""})");

    ApiResponse response{.status = 200,
                         .headers = {{"content-type", "text/plain"}, {"x-a", "q\"b\\"}},
                         .body = "é\t\n/\x01\x1f\b\f\r\x7f",
                         .kept_body = {},
                         .held_body = {},
                         .transfer_ms = {}};
    const std::string text = write_api_response(response);
    EXPECT_EQ(
        text,
        "{\"status\":200,\"headers\":{\"content-type\":\"text/plain\",\"x-a\":\"q\\\"b\\\\\"},"
        "\"body\":\"é\\t\\n/\\u0001\\u001f\\b\\f\\r\x7f\"}");
    const json parsed = json::parse(text);
    EXPECT_EQ(parsed["body"], response.body);
    EXPECT_EQ(parsed["headers"]["x-a"], "q\"b\\");
}

TEST(WriteApiResponse, AKeptOrHeldBodyAndTheTimingsFollowTheEmptyBody) {
    const std::string id = "0123456789abcdef0123456789abcdef";
    const std::string head =
        R"({"status":200,"headers":{"content-type":"application/json"},"body":"")";
    // Each case sets at most one of kept or held, plus an optional time. The tails show kept or
    // held following body, with timings last. transferMs is rounded to three decimals: 12.3456
    // gives 12.346 and 0 gives 0.000.
    const struct {
        std::optional<KeptBody> kept;
        std::optional<HeldBody> held;
        std::optional<double> transfer_ms;
        std::string tail;
    } cases[] = {
        {KeptBody{id, 104857600}, std::nullopt, std::nullopt,
         R"(,"keptBody":{"id":"0123456789abcdef0123456789abcdef","bytes":104857600}})"},
        {std::nullopt, HeldBody{id, 20971520}, 12.3456,
         R"(,"heldBody":{"id":"0123456789abcdef0123456789abcdef","bytes":20971520},)"
         R"("timings":{"transferMs":12.346}})"},
        {std::nullopt, std::nullopt, 0.0, R"(,"timings":{"transferMs":0.000}})"},
    };
    for (const auto& c : cases) {
        ApiResponse response;
        response.status = 200;
        response.headers = {{"content-type", "application/json"}};
        response.kept_body = c.kept;
        response.held_body = c.held;
        response.transfer_ms = c.transfer_ms;
        const std::string text = write_api_response(response);
        EXPECT_EQ(text, head + c.tail);
        // json::accept confirms that the appended members still close one valid object.
        EXPECT_TRUE(json::accept(text)) << text;
    }
}

}  // namespace
}  // namespace vintrel
