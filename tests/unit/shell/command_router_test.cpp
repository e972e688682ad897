/*
 * Drives CommandRouter through the real access policy of a default AppContext. Fake plugins and a
 * fake program handler record each name they are offered. The route helper sends a command with
 * arguments {"k":1} from a given window and page, and captures the reply through CommandAnswer.
 * The tests cover which commands reach the handler or a plugin, and the "not found" and "not
 * allowed by ACL" replies. Further tests cover read_channel_message and read_shell_options.
 */
#include "command_router.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell_builder.hpp"

namespace vintrel {
namespace {

constexpr const char* own_page = "vintrel://localhost/index.html";

// Routes commands through the real policy to recording fakes.
class RouterTest : public ::testing::Test {
  protected:
    AppContext context = create_app_context({});
    std::vector<std::string> handled;       // names the program's handler saw
    std::vector<std::string> plugin_calls;  // "<plugin>|<command>" the plugins saw

    Plugin fake_plugin(std::string name, std::string takes) {
        // Each fake records every command it is offered but takes only the one named by takes,
        // answering with the arguments it got. Returning false leaves the command untaken.
        return {name, "", [this, name, takes](PluginCall& call) {
                    plugin_calls.push_back(name + "|" + call.command);
                    if (call.command != takes) return false;
                    call.answer.resolve(call.args);
                    return true;
                }};
    }

    CommandRouter router{context,
                         {fake_plugin("opener", "open_url"), fake_plugin("dialog", "save")},
                         {fake_plugin("window", "title")},
                         [this](PageCommand& command) {
                             handled.push_back(command.name);
                             // The program handler takes only greet, and any other name it
                             // declines ends in a "not found" reply.
                             if (command.name != "greet") return false;
                             command.answer.resolve("hello");
                             return true;
                         }};

    CommandReply route(const std::string& name, const std::string& page = own_page,
                       const std::string& window = "main") {
        std::optional<CommandReply> reply;
        router.route(name, nlohmann::json{{"k", 1}}, CommandOrigin{window, page, nullptr},
                     CommandAnswer([&reply](CommandReply r) { reply = std::move(r); }));
        // The router must answer before route returns, since the callback writes into this local
        // reply.
        EXPECT_TRUE(reply.has_value()) << name << " was not answered";
        return reply.value_or(CommandReply::failure("unanswered"));
    }
};

TEST_F(RouterTest, ApplicationCommandsReachTheHandler) {
    auto reply = route("greet");
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.parsed(), "hello");
    EXPECT_EQ(handled, std::vector<std::string>{"greet"});
}

TEST_F(RouterTest, ANameNobodyTakesIsNotFound) {
    // Names match exactly, so a different case or a trailing space is not found.
    for (const char* name : {"no_such_command", "Greet", "greet "}) {
        auto reply = route(name);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.parsed(), std::string("Command ") + name + " not found");
    }
}

TEST_F(RouterTest, GrantedPlatformCommandsReachTheirPluginWithTheirArguments) {
    auto reply = route("plugin:dialog|save");
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.parsed(), (nlohmann::json{{"k", 1}}));
    EXPECT_TRUE(route("plugin:window|title").ok);
    // Only the named plugin is asked: save reaches dialog and not opener, which sits in the same
    // list.
    EXPECT_EQ(plugin_calls, (std::vector<std::string>{"dialog|save", "window|title"}));
    EXPECT_TRUE(handled.empty());
}

TEST_F(RouterTest, AGrantedCommandThatNoPluginOffersIsNotFound) {
    // opener is asked and declines, while menu has no plugin at all; both end as not found.
    auto reply = route("plugin:opener|reveal_item_in_dir");
    EXPECT_EQ(reply.parsed(), "Command plugin:opener|reveal_item_in_dir not found");
    EXPECT_EQ(route("plugin:menu|new").parsed(), "Command plugin:menu|new not found");
}

TEST_F(RouterTest, RefusedCommandsReachNobody) {
    // Refused here: a command outside the grant, a granted one from window "second", a granted one
    // from another origin, and even an application command from that origin.
    EXPECT_EQ(route("plugin:dialog|open").parsed(),
              "Command plugin:dialog|open not allowed by ACL");
    EXPECT_EQ(route("plugin:dialog|save", own_page, "second").parsed(),
              "Command plugin:dialog|save not allowed by ACL");
    EXPECT_EQ(route("plugin:dialog|save", "https://example.com/").parsed(),
              "Command plugin:dialog|save not allowed by ACL");
    EXPECT_EQ(route("greet", "https://example.com/").parsed(), "Command greet not allowed by ACL");
    EXPECT_TRUE(plugin_calls.empty());
    EXPECT_TRUE(handled.empty());
}

TEST(ChannelMessage, ReadsCommandAndArguments) {
    auto message = read_channel_message(R"({"cmd":"greet","args":{"name":"Ann"}})");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->cmd, "greet");
    EXPECT_EQ(message->args, (nlohmann::json{{"name", "Ann"}}));
    EXPECT_EQ(read_channel_message(R"({"cmd":"greet"})")->args, nlohmann::json::object());
    // Refused: empty or broken JSON, a value that is not an object, a missing cmd, and a cmd that
    // is not text. A missing args, by contrast, becomes an empty object.
    for (const char* bad : {"", "null", "[]", R"({"cmd":5})", R"({"args":{}})", "{"})
        EXPECT_FALSE(read_channel_message(bad)) << bad;
}

TEST(ChannelMessage, TakesOnlyATicketThatGoesBackIntoThePageAsPlainText) {
    const std::string longest(64, '7');
    const struct {
        std::string ticket_json;
        std::string expected;
    } cases[] = {
        {R"("k3x9q.12")", "k3x9q.12"},
        {'"' + longest + '"', longest},
        {'"' + longest + "8\"", ""},
        {R"("")", ""},
        {R"("a'b")", ""},
        {R"("a\u2028b")", ""},
        {R"("A1")", ""},
        {"12", ""},
        {"null", ""},
    };
    // A ticket of up to 64 characters like "k3x9q.12" is kept. A longer or empty one, one with a
    // quote, with U+2028 or with an upper-case letter as in "A1", or a non-text value leaves the
    // ticket empty. In every case the message itself still reads.
    for (const auto& c : cases) {
        auto message = read_channel_message(R"({"cmd":"greet","ticket":)" + c.ticket_json + "}");
        ASSERT_TRUE(message) << c.ticket_json;
        EXPECT_EQ(message->ticket, c.expected) << c.ticket_json;
    }
}

TEST(ShellOptions, OnlyTheAutomationSwitchIsRead) {
    char prog[] = "vintrel", automation[] = "--automation", other[] = "--other";
    char* with[] = {prog, other, automation};
    char* without[] = {prog, other};
    char* name_only[] = {automation};  // argv[0] is the program, never a switch
    // The switch counts at any position after the program name.
    EXPECT_TRUE(read_shell_options(with).automation);
    EXPECT_FALSE(read_shell_options(without).automation);
    EXPECT_FALSE(read_shell_options(name_only).automation);
}

}  // namespace
}  // namespace vintrel
