/*
 * Checks that reply_value turns a CommandReply into a JavaScriptCore object holding ok with a
 * value or an error. A reply whose text the page cannot parse becomes a failure naming the
 * command, with no exception left in the context.
 */
#include <gtest/gtest.h>

#include <string>

#include "gobject_ptr.hpp"
#include "wkg.reply.hpp"

namespace vintrel {
namespace {

std::string as_json(JSCValue* value) {
    gchar_ptr text(jsc_value_to_json(value, 0));
    return text ? text.get() : "<none>";
}

TEST(ReplyValue, CarriesTheReplyAndSettlesAnUnreadableOneWithAFailure) {
    gobject_ptr<JSCContext> js(jsc_context_new());
    const std::string unreadable =
        R"({"ok":false,"error":"The reply to command api_request could not be read by the page"})";
    const struct {
        CommandReply reply;
        std::string expected;
    } cases[] = {
        {CommandReply::value(nlohmann::json{{"a", 1}}), R"({"ok":true,"value":{"a":1}})"},
        {CommandReply::value(nullptr), R"({"ok":true,"value":null})"},
        {CommandReply::failure("Failed to write \"x\""),
         R"({"ok":false,"error":"Failed to write \"x\""})"},
        {CommandReply::value_text(R"({"status":200,"headers":{},"body":"é\n"})"),
         R"({"ok":true,"value":{"status":200,"headers":{},"body":"é\n"}})"},
        // A field name of raw bytes that are not UTF-8, and a cut reply.
        {CommandReply::value_text(
             "{\"status\":200,\"headers\":{\"x-\xFF\xFE\":\"1\"},\"body\":\"\"}"),
         unreadable},
        {CommandReply::value_text(R"({"status":200,"body":"cut sh)"), unreadable},
        {CommandReply::value_text(""), unreadable},
    };
    // Text replies go through a parse, so raw non-UTF-8 bytes in a field name, a cut object and an
    // empty text all settle as the unreadable failure rather than throwing.
    for (const auto& c : cases) {
        gobject_ptr<JSCValue> value(reply_value(js.get(), c.reply, "api_request"));
        ASSERT_NE(value, nullptr) << c.reply.json;
        EXPECT_EQ(as_json(value.get()), c.expected) << c.reply.json;
        EXPECT_EQ(jsc_context_get_exception(js.get()), nullptr);
    }
}

}  // namespace
}  // namespace vintrel
