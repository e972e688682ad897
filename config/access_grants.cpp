/*
 * Holds the fixed allow list of platform commands the page may call, written as
 * "plugin:<service>|<command>", and the URL patterns the opener may open. Both lists are
 * function-local statics, built on the first call and returned by reference, so every caller
 * shares one list for the whole process. Their string_views point at string literals, which stay
 * valid for the program's life. build_access_tables copies both lists into owned strings and sorts
 * the commands for binary search, so the order written here only groups the entries by service.
 */
#include "access_grants.hpp"

namespace vintrel {

// What the page may call on the window "main", by service: the queries and
// listeners of the shell's services, the three commands the page uses and
// revealing a file in its folder. Nothing that changes the window, reads the
// clipboard, opens files or shows message boxes.
const std::vector<std::string_view>& granted_platform_commands() {
    // Each entry is compared whole, byte for byte and case included, with the command the page
    // sends; there are no wildcards here. Adding a line is what grants a command, and any platform
    // command not listed is refused by admit_command. A duplicate entry would not change any
    // answer. Only platform commands, those starting with "plugin:", are checked against this
    // list; the program's own commands go to their handler without it.
    static const std::vector<std::string_view> grants = {
        // application service
        "plugin:app|name",
        "plugin:app|version",
        "plugin:app|identifier",
        "plugin:app|shell_version",
        "plugin:app|bundle_type",
        "plugin:app|supports_multiple_windows",
        "plugin:app|register_listener",
        "plugin:app|remove_listener",
        // event service
        "plugin:event|emit",
        "plugin:event|emit_to",
        "plugin:event|listen",
        "plugin:event|unlisten",
        // image service
        "plugin:image|new",
        "plugin:image|from_bytes",
        "plugin:image|from_path",
        "plugin:image|rgba",
        "plugin:image|size",
        // menu service
        "plugin:menu|new",
        "plugin:menu|create_default",
        "plugin:menu|append",
        "plugin:menu|prepend",
        "plugin:menu|insert",
        "plugin:menu|remove",
        "plugin:menu|remove_at",
        "plugin:menu|items",
        "plugin:menu|get",
        "plugin:menu|popup",
        "plugin:menu|text",
        "plugin:menu|set_text",
        "plugin:menu|is_enabled",
        "plugin:menu|set_enabled",
        "plugin:menu|is_checked",
        "plugin:menu|set_checked",
        "plugin:menu|set_accelerator",
        "plugin:menu|set_icon",
        "plugin:menu|set_as_app_menu",
        "plugin:menu|set_as_window_menu",
        "plugin:menu|set_as_help_menu_for_macos",
        "plugin:menu|set_as_windows_menu_for_macos",
        // path service
        "plugin:path|resolve_directory",
        "plugin:path|resolve",
        "plugin:path|normalize",
        "plugin:path|join",
        "plugin:path|dirname",
        "plugin:path|extname",
        "plugin:path|basename",
        "plugin:path|is_absolute",
        // resources service
        "plugin:resources|close",
        // tray service
        "plugin:tray|new",
        "plugin:tray|get_by_id",
        "plugin:tray|remove_by_id",
        "plugin:tray|set_icon",
        "plugin:tray|set_menu",
        "plugin:tray|set_tooltip",
        "plugin:tray|set_title",
        "plugin:tray|set_visible",
        "plugin:tray|set_temp_dir_path",
        "plugin:tray|set_icon_as_template",
        "plugin:tray|set_icon_with_as_template",
        "plugin:tray|set_show_menu_on_left_click",
        // webview service
        "plugin:webview|get_all_webviews",
        "plugin:webview|webview_position",
        "plugin:webview|webview_size",
        "plugin:webview|toggle_devtools",
        // window service: reads its state, never changes it (but for the title bar's maximize
        // toggle)
        "plugin:window|get_all_windows",
        "plugin:window|title",
        "plugin:window|theme",
        "plugin:window|inner_position",
        "plugin:window|outer_position",
        "plugin:window|inner_size",
        "plugin:window|outer_size",
        "plugin:window|scale_factor",
        "plugin:window|is_always_on_top",
        "plugin:window|is_closable",
        "plugin:window|is_decorated",
        "plugin:window|is_enabled",
        "plugin:window|is_focused",
        "plugin:window|is_fullscreen",
        "plugin:window|is_maximizable",
        "plugin:window|is_maximized",
        "plugin:window|is_minimizable",
        "plugin:window|is_minimized",
        "plugin:window|is_resizable",
        "plugin:window|is_visible",
        "plugin:window|current_monitor",
        "plugin:window|primary_monitor",
        "plugin:window|available_monitors",
        "plugin:window|monitor_from_point",
        "plugin:window|cursor_position",
        "plugin:window|toggle_maximize",
        "plugin:window|activity_name",
        "plugin:window|scene_identifier",
        // plugins
        "plugin:opener|open_url",
        "plugin:opener|reveal_item_in_dir",
        "plugin:dialog|save",
        "plugin:clipboard-manager|write_text",
    };
    // Initialization of a function-local static is done once even when threads race to the first
    // call, so later calls only return the built vector.
    return grants;
}

const std::vector<std::string_view>& opener_url_patterns() {
    static const std::vector<std::string_view> patterns = {"mailto:*", "tel:*", "http://*",
                                                           "https://*"};
    return patterns;
}

}  // namespace vintrel
