#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app_context.hpp"
#include "command_answer.hpp"
#include "command_dispatch.hpp"
#include "plugin.hpp"

namespace vintrel {

using CommandHandler = std::function<bool(PageCommand&)>;

// Where a page command came from: the window's label and the page's address.
struct CommandOrigin {
    std::string_view window_label;
    std::string_view page_url;
    NativeWindow* window = nullptr;
};

// Admits each page command by the access tables and hands it to a plugin, a
// service or the program's handler; every command is answered exactly once.
class CommandRouter {
  public:
    CommandRouter(const AppContext& context, std::vector<Plugin> plugins,
                  std::vector<Plugin> services, CommandHandler handler);

    void route(std::string name, nlohmann::json args, const CommandOrigin& origin,
               CommandAnswer answer);

  private:
    Plugin* find_plugin(std::string_view name);

    const AppContext& context_;
    std::vector<Plugin> plugins_;
    std::vector<Plugin> services_;
    CommandHandler handler_;
};

// The page's message {cmd, args}: a command name and its arguments.
struct ChannelMessage {
    std::string cmd;
    nlohmann::json args;
    std::string key;     // the channel's key, sent only by the window's own page
    std::string ticket;  // what the page waits for the answer by; empty when not a valid one
};

// Nothing when the message is not an object with a text `cmd`. A ticket is up to 64 of the
// characters a-z, 0-9 and '.', so it travels back into the page as plain text.
std::optional<ChannelMessage> read_channel_message(std::string_view json_text);

}  // namespace vintrel
