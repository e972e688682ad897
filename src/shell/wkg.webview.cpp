/*
 * Builds the shared web context and each web view. The context gets private data and cache folders
 * under the user's XDG directories, the kept-bodies store in the cache, and the page scheme. Each
 * view gets its own content manager, with the command channel's script added before the plugins'
 * page scripts. It also gets settings from the window's configuration, a navigation policy that
 * shows only the program's page, and hooks that clear held bodies when its page goes.
 */
#include "wkg.webview.hpp"

#include <filesystem>
#include <string>

#include "access_policy.hpp"
#include "identity.hpp"
#include "kept_bodies.hpp"
#include "private_folder.hpp"
#include "system_opener.hpp"
#include "wkg.ptr.hpp"
#include "wkg.reply_body.hpp"
#include "wkg.scheme.hpp"

namespace vintrel {

namespace {

std::string user_folder(const char* base) {
    // The program's name is appended to the base as one folder level.
    gchar_ptr path(g_build_filename(base, std::string(program_name).c_str(), nullptr));
    return path.get();
}

void apply_settings(WebKitSettings* web, const WindowSettings& settings) {
    // No GPU compositing: what "--disable-gpu-compositing" asks of the engine.
    if (settings.additional_browser_args.find("--disable-gpu-compositing") != std::string::npos)
        webkit_settings_set_hardware_acceleration_policy(web,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_javascript(web, !settings.javascript_disabled);
    // An unset devtools choice means no developer tools.
    webkit_settings_set_enable_developer_extras(web, settings.devtools.value_or(false));
    webkit_settings_set_javascript_can_access_clipboard(web, FALSE);
    if (settings.user_agent) webkit_settings_set_user_agent(web, settings.user_agent->c_str());
}

void add_page_scripts(WebKitUserContentManager* content, const std::vector<Plugin>& plugins) {
    for (const auto& plugin : plugins) {
        // Plugins without a page script add nothing, and the rest keep their order in the list.
        if (plugin.page_script.empty()) continue;
        const user_script_ptr script(
            webkit_user_script_new(plugin.page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
        webkit_user_content_manager_add_script(content, script.get());
    }
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer tables) {
    // Other decision kinds, such as responses, are left to WebKit's default handling by returning
    // FALSE.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const Navigation verdict =
        uri ? decide_navigation(*static_cast<const AccessTables*>(tables), uri)
            : Navigation::refuse;
    if (verdict == Navigation::show) return FALSE;
    webkit_policy_decision_ignore(decision);
    // For open_outside the load is still ignored in the view, and the address goes to the system's
    // handler instead.
    if (verdict == Navigation::open_outside) open_with_system(uri);
    return TRUE;
}

}  // namespace

std::filesystem::path web_data_folder() { return user_folder(g_get_user_data_dir()); }

WebKitWebContext* create_web_context(const AssetSource& assets, bool automation) {
    const std::string data = web_data_folder();
    const auto cache = user_folder(g_get_user_cache_dir());
    // Local storage holds the request history's addresses and bodies: the user's alone.
    for (const auto& folder : {data, cache}) {
        // A folder that cannot be made private only produces a warning; the context is still
        // created.
        if (auto failure = make_private_folder(folder)) g_warning("%s", failure->c_str());
    }
    // Response bodies too large for the page wait there until it saves them; without the
    // folder such a body is refused.
    if (auto failure = KeptBodyStore::open_shared(std::filesystem::path(cache) / "kept-replies"))
        g_warning("%s", failure->c_str());
    gobject_ptr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager.get());
    register_page_scheme(context, assets);
    if (automation) webkit_web_context_set_automation_allowed(context, TRUE);
    return context;
}

std::string page_url(const WindowSettings& settings) {
    // With a page of index.html, the address is the page origin followed by /index.html.
    return std::string(page_origin) + "/" + settings.page;
}

WebKitWebView* create_web_view(const WebViewSetup& setup) {
    gobject_ptr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    // The channel's script first: the plugins' scripts reach the host through it.
    attach_command_channel(content.get(), setup.channel);
    add_page_scripts(content.get(), *setup.plugins);

    gobject_ptr<WebKitSettings> web(webkit_settings_new());
    apply_settings(web.get(), *setup.settings);

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,                             //
                                              "web-context", setup.context,                     //
                                              "user-content-manager", content.get(),            //
                                              "settings", web.get(),                            //
                                              "is-controlled-by-automation", setup.automation,  //
                                              nullptr));
    // The tables are read on every decision through this pointer, so they must outlive the view.
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy),
                     const_cast<AccessTables*>(setup.access));
    // The binding learns its view only here, once the view exists, after the channel was attached
    // to the content manager.
    setup.channel->view = view;
    forget_held_bodies_with(view);
    return view;
}

}  // namespace vintrel
