#include <gtk/gtk.h>

#include "plugin.hpp"

namespace vintrel {

Plugin clipboard_plugin_init() {
    return {"clipboard-manager", "", [](PluginCall& call) {
                if (call.command != "write_text") return false;
                auto text = call.args.is_object() ? call.args.find("text") : call.args.end();
                if (!call.args.is_object() || text == call.args.end() || !text->is_string()) {
                    call.answer.reject("invalid args `text` for command `write_text`: expected a string");
                    return true;
                }
                const auto value = text->get<std::string>();
                gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), value.c_str(),
                                       static_cast<gint>(value.size()));
                call.answer.resolve(nullptr);
                return true;
            }};
}

}  // namespace vintrel
