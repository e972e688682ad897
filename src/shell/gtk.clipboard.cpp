/*
 * The "clipboard-manager" plugin takes only write_text; it returns false for any other command, so
 * the router answers that one as not found.
 */
#include <gtk/gtk.h>

#include "plugin.hpp"

namespace vintrel {

Plugin clipboard_plugin_init() {
    return {"clipboard-manager", "", [](PluginCall& call) {
                if (call.command != "write_text") return false;
                auto text = call.args.is_object() ? call.args.find("text") : call.args.end();
                // Bad arguments are rejected, but the plugin returns true because the command was
                // handled.
                if (!call.args.is_object() || text == call.args.end() || !text->is_string()) {
                    call.answer.reject(
                        "invalid args `text` for command `write_text`: expected a string");
                    return true;
                }
                const auto value = text->get<std::string>();
                GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
                // The length is passed explicitly, so the whole string is set without relying on
                // its terminator.
                gtk_clipboard_set_text(clipboard, value.c_str(), static_cast<gint>(value.size()));
                // X11 loses the text with its owner; let a clipboard manager keep it after we exit.
                gtk_clipboard_set_can_store(clipboard, nullptr, 0);
                // Success resolves with null.
                call.answer.resolve(nullptr);
                return true;
            }};
}

}  // namespace vintrel
