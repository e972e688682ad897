#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app_context.hpp"
#include "command_answer.hpp"

namespace vintrel {

// The platform window a command came from; only GTK files look inside.
struct NativeWindow;

// One admitted "plugin:<name>|<command>" call, handed to the plugin named <name>.
struct PluginCall {
    std::string command;  // the part after the '|'
    nlohmann::json args;
    const AppContext* context = nullptr;
    NativeWindow* window = nullptr;
    CommandAnswer answer;
};

// A platform plugin: its name, the page script it injects (may be empty) and
// its command handler, which returns false (leaving the call unanswered) for a
// command it does not have.
struct Plugin {
    std::string name;
    std::string page_script;
    std::function<bool(PluginCall&)> handle;
};

Plugin opener_plugin_init();
Plugin clipboard_plugin_init();
Plugin dialog_plugin_init();

// The shell's own services (window and application queries).
Plugin window_service_init();
Plugin app_service_init();

}  // namespace vintrel
