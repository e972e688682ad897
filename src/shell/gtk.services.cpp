/*
 * Answers the page's "window" and "app" queries with read-only facts. window_queries maps each
 * command name to a lambda reading one property of the calling GtkWindow as JSON;
 * window_service_init looks the command up and resolves with that value. app_service_init resolves
 * name, version and identifier from the context's configured identity. Both handlers return false
 * for commands they lack, and the window one also when the call carries no window.
 */
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <string>

#include "plugin.hpp"

namespace vintrel {

namespace {

using Query = std::function<nlohmann::json(GtkWindow*)>;

// Scales logical sizes to device pixels: an 800x600 window at scale 2 reports 1600x1200. The outer
// size uses the frame extents, which include the decorations.
nlohmann::json physical_size(GtkWindow* window, bool outer) {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    int width = 0;
    int height = 0;
    // A window not yet realized has no GdkWindow, so its outer size falls back to the inner size.
    if (outer && gtk_widget_get_window(GTK_WIDGET(window))) {
        GdkRectangle frame{};
        gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(window)), &frame);
        width = frame.width;
        height = frame.height;
    } else {
        gtk_window_get_size(window, &width, &height);
    }
    return {{"width", width * scale}, {"height", height * scale}};
}

// False for a window without a GdkWindow, as it has no state yet.
bool has_state(GtkWindow* window, GdkWindowState state) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk && (gdk_window_get_state(gdk) & state) != 0;
}

// Read-only queries of the calling window; nothing here changes it.
const std::map<std::string, Query, std::less<>>& window_queries() {
    // Built once on first use; the transparent comparator lets find take any string type.
    static const std::map<std::string, Query, std::less<>> queries = {
        {"title",
         [](GtkWindow* w) -> nlohmann::json {
             // A window without a title reports an empty string.
             return gtk_window_get_title(w) ? gtk_window_get_title(w) : "";
         }},
        {"inner_size", [](GtkWindow* w) { return physical_size(w, false); }},
        {"outer_size", [](GtkWindow* w) { return physical_size(w, true); }},
        {"scale_factor",
         [](GtkWindow* w) -> nlohmann::json { return gtk_widget_get_scale_factor(GTK_WIDGET(w)); }},
        {"is_resizable",
         [](GtkWindow* w) -> nlohmann::json { return gtk_window_get_resizable(w) != FALSE; }},
        {"is_decorated",
         [](GtkWindow* w) -> nlohmann::json { return gtk_window_get_decorated(w) != FALSE; }},
        {"is_closable",
         [](GtkWindow* w) -> nlohmann::json { return gtk_window_get_deletable(w) != FALSE; }},
        {"is_visible",
         [](GtkWindow* w) -> nlohmann::json {
             return gtk_widget_get_visible(GTK_WIDGET(w)) != FALSE;
         }},
        {"is_focused",
         [](GtkWindow* w) -> nlohmann::json { return gtk_window_is_active(w) != FALSE; }},
        {"is_enabled",
         [](GtkWindow* w) -> nlohmann::json {
             return gtk_widget_get_sensitive(GTK_WIDGET(w)) != FALSE;
         }},
        {"is_maximizable",
         [](GtkWindow* w) -> nlohmann::json { return gtk_window_get_resizable(w) != FALSE; }},
        {"is_minimizable", [](GtkWindow*) -> nlohmann::json { return true; }},
        {"is_maximized",
         [](GtkWindow* w) -> nlohmann::json { return gtk_window_is_maximized(w) != FALSE; }},
        {"is_minimized",
         [](GtkWindow* w) -> nlohmann::json { return has_state(w, GDK_WINDOW_STATE_ICONIFIED); }},
        {"is_fullscreen",
         [](GtkWindow* w) -> nlohmann::json { return has_state(w, GDK_WINDOW_STATE_FULLSCREEN); }},
        {"is_always_on_top",
         [](GtkWindow* w) -> nlohmann::json { return has_state(w, GDK_WINDOW_STATE_ABOVE); }},
    };
    // The same map serves every call, so lookups never rebuild it.
    return queries;
}

}  // namespace

Plugin window_service_init() {
    return {"window", "", [](PluginCall& call) {
                const auto& queries = window_queries();
                auto query = queries.find(call.command);
                // An unknown command or a call without a window returns false, leaving it
                // unanswered.
                if (query == queries.end() || !call.window) return false;
                // The window handle is the GtkWindow itself.
                call.answer.resolve(query->second(reinterpret_cast<GtkWindow*>(call.window)));
                return true;
            }};
}

Plugin app_service_init() {
    return {"app", "", [](PluginCall& call) {
                const auto& identity = call.context->configuration.identity;
                // Each identity field is resolved as it stands; any other command falls through to
                // false.
                if (call.command == "name")
                    call.answer.resolve(identity.product_name);
                else if (call.command == "version")
                    call.answer.resolve(identity.version);
                else if (call.command == "identifier")
                    call.answer.resolve(identity.identifier);
                else
                    return false;
                // Reached only after one of the three commands was answered.
                return true;
            }};
}

}  // namespace vintrel
