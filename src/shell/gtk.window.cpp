/*
 * Builds the program's top-level GtkWindow from WindowSettings and shows it. create_window sets
 * title, default size, size limits, flags, position and icon on a window that is not yet shown;
 * present_window takes that window and applies maximize and fullscreen, then shows and focuses it
 * as the settings ask. bring_to_front raises the already open window when a later start of the
 * program asks for it.
 */
#include "gtk.window.hpp"

#include "gobject_ptr.hpp"

namespace vintrel {

namespace {

// Only limits that were given set hints: min_width 400 alone gives a 400x1 minimum, and no limits
// at all leave GTK's defaults.
void apply_size_limits(GtkWindow* window, const WindowSettings& settings) {
    GdkGeometry geometry{};
    int hints = 0;
    if (settings.min_width || settings.min_height) {
        // An unset side stays free: 1 is as small as a window gets anyway.
        geometry.min_width = settings.min_width.value_or(1);
        geometry.min_height = settings.min_height.value_or(1);
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (settings.max_width || settings.max_height) {
        // A missing max side becomes G_MAXSHORT, 32767, so only the given side is bounded.
        geometry.max_width = settings.max_width.value_or(G_MAXSHORT);
        geometry.max_height = settings.max_height.value_or(G_MAXSHORT);
        hints |= GDK_HINT_MAX_SIZE;
    }
    // With no hint bits the call is skipped altogether.
    if (hints)
        gtk_window_set_geometry_hints(window, nullptr, &geometry,
                                      static_cast<GdkWindowHints>(hints));
}

void apply_icon(GtkWindow* window, const Icon& icon) {
    // The buffer must hold four bytes per pixel: a 32x32 icon needs 4096 bytes; any other length
    // sets no icon.
    if (icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) return;
    // The pixels are constant data that outlive the window, so they are borrowed.
    const gobject_ptr<GdkPixbuf> pixbuf(
        gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                 icon.height, icon.width * 4, nullptr, nullptr));
    // The window takes its own reference; ours drops at scope end.
    gtk_window_set_icon(window, pixbuf.get());
}

}  // namespace

GtkWindow* create_window(const WindowSettings& settings, const Icon& icon) {
    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, settings.title.c_str());
    gtk_window_set_default_size(window, settings.width, settings.height);
    apply_size_limits(window, settings);
    gtk_window_set_resizable(window, settings.resizable);
    gtk_window_set_decorated(window, settings.decorations);
    gtk_window_set_deletable(window, settings.closable);
    gtk_window_set_keep_above(window, settings.always_on_top);
    gtk_window_set_keep_below(window, settings.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(window, settings.skip_taskbar);
    gtk_window_set_accept_focus(window, settings.focusable);
    gtk_window_set_focus_on_map(window, settings.focus);
    if (settings.visible_on_all_workspaces) gtk_window_stick(window);
    if (settings.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    // Both coordinates are needed; one alone is ignored.
    if (settings.x && settings.y) gtk_window_move(window, *settings.x, *settings.y);
    apply_icon(window, icon);
    return window;
}

void present_window(GtkWindow* window, const WindowSettings& settings) {
    // Maximize and fullscreen are requested even for a window left hidden.
    if (settings.maximized) gtk_window_maximize(window);
    if (settings.fullscreen) gtk_window_fullscreen(window);
    if (!settings.visible) return;
    gtk_widget_show_all(GTK_WIDGET(window));
    // The window is raised and focused only when focus is set.
    if (settings.focus) gtk_window_present(window);
}

void bring_to_front(GtkWindow* window, const std::string& startup_id) {
    // The id carries the time of the user's action in that start: the window manager then
    // lets this window take the focus, and the desktop's launch feedback ends.
    if (!startup_id.empty()) gtk_window_set_startup_id(window, startup_id.c_str());
    // Presented even without an id, the id then only adds the focus permission.
    gtk_window_present(window);
    if (!startup_id.empty()) gdk_notify_startup_complete_with_id(startup_id.c_str());
}

}  // namespace vintrel
