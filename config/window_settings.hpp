#pragma once

#include <optional>
#include <string>

namespace vintrel {

// How one window and its web view are created. Defaults are the shell's own;
// create_app_context sets only what this program changes.
struct WindowSettings {
    std::string label = "main";
    std::string page = "index.html";
    bool create = true;
    std::string title = "Vintrel shell";
    int width = 800;
    int height = 600;
    std::optional<int> min_width;
    std::optional<int> min_height;
    std::optional<int> max_width;
    std::optional<int> max_height;
    std::optional<int> x;
    std::optional<int> y;
    bool center = false;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true;
    bool shadow = true;
    bool visible = true;
    bool focus = true;
    bool focusable = true;
    bool fullscreen = false;
    bool maximized = false;
    bool transparent = false;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool visible_on_all_workspaces = false;
    bool skip_taskbar = false;
    bool content_protected = false;
    bool drag_drop = true;
    bool zoom_hotkeys = false;
    bool browser_extensions = false;
    bool javascript_disabled = false;
    bool incognito = false;
    bool use_https_scheme = false;
    // Unset: the shell decides.
    std::optional<bool> devtools;
    // Chromium-style switches; the GTK shell maps the ones it knows to settings.
    std::string additional_browser_args;
    std::optional<std::string> user_agent;
    std::optional<std::string> proxy_url;
};

}  // namespace vintrel
