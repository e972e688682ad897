/*
 * Routes each page command by what admit_command decides from the window label and page address. A
 * refused command gets the refusal text, one for the handler goes to the program's handler as a
 * PageCommand, and an admitted one is read as "plugin:<plugin>|<command>" and handed to the named
 * plugin or service as a PluginCall. Whenever none takes the command, the answer is a not-found
 * rejection. read_channel_message turns the page's JSON text into a ChannelMessage, moving its
 * fields out.
 */
#include "command_router.hpp"

#include <algorithm>

namespace vintrel {

CommandRouter::CommandRouter(const AppContext& context, std::vector<Plugin> plugins,
                             std::vector<Plugin> services, CommandHandler handler)
    : context_(context),
      plugins_(std::move(plugins)),
      services_(std::move(services)),
      handler_(std::move(handler)) {}

Plugin* CommandRouter::find_plugin(std::string_view name) {
    // Plugins are searched before services, so a plugin whose name matches a service's hides it.
    for (auto* list : {&plugins_, &services_})
        for (auto& plugin : *list)
            if (plugin.name == name) return &plugin;
    return nullptr;
}

void CommandRouter::route(std::string name, nlohmann::json args, const CommandOrigin& origin,
                          CommandAnswer answer) {
    switch (admit_command(context_.access_tables, name, origin.window_label, origin.page_url)) {
        case Admission::refused:
            answer.reject(refusal_text(name));
            return;
        case Admission::to_handler: {
            // A handler that does not take the command leaves it untouched, its name included.
            PageCommand command{std::move(name), std::move(args), std::move(answer)};
            // With no handler, or one that returns false, the command gets a not-found answer.
            if (!handler_ || !handler_(command))
                command.answer.reject(not_found_text(command.name));
            return;
        }
        case Admission::admitted:
            break;
    }
    // "plugin:<plugin>|<command>"
    std::string_view rest = std::string_view(name).substr(std::string_view("plugin:").size());
    // For "plugin:clipboard-manager|write_text", rest is "clipboard-manager|write_text" and bar is
    // 17. With no bar there is no plugin and the answer is not found.
    auto bar = rest.find('|');
    Plugin* plugin = bar == std::string_view::npos ? nullptr : find_plugin(rest.substr(0, bar));
    if (!plugin || !plugin->handle) {
        answer.reject(not_found_text(name));
        return;
    }
    // The plugin sees only the part after the bar, "write_text" in the example above.
    PluginCall call{std::string(rest.substr(bar + 1)), std::move(args), &context_, origin.window,
                    std::move(answer)};
    // A plugin that declines the command leaves its answer untouched, so the router rejects it
    // with the full name.
    if (!plugin->handle(call)) call.answer.reject(not_found_text(name));
}

namespace {

bool is_ticket(const nlohmann::json& value) {
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    // The page script's tickets, such as "k3x9.12", fit this rule: base-36 digits, a dot and a
    // count. Anything else, including an empty text, is refused.
    return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
    });
}

}  // namespace

std::optional<ChannelMessage> read_channel_message(std::string_view json_text) {
    // Parsing without exceptions gives a discarded value on bad JSON, which is not an object and
    // so yields nothing.
    auto message = nlohmann::json::parse(json_text, nullptr, false);
    if (!message.is_object()) return std::nullopt;
    auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string()) return std::nullopt;
    auto args = message.find("args");
    // A key or ticket that is missing or not a string becomes an empty string, not a failure.
    auto key = message.find("key");
    auto ticket = message.find("ticket");
    // The arguments hold request bodies of any size: moved out of the message, never copied.
    return ChannelMessage{
        std::move(cmd->get_ref<std::string&>()),
        args == message.end() ? nlohmann::json::object() : std::move(*args),
        key != message.end() && key->is_string() ? std::move(key->get_ref<std::string&>())
                                                 : std::string(),
        ticket != message.end() && is_ticket(*ticket) ? std::move(ticket->get_ref<std::string&>())
                                                      : std::string()};
}

}  // namespace vintrel
