#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <vector>

#include "app_context.hpp"
#include "plugin.hpp"
#include "wkg.channel.hpp"

namespace vintrel {

// The folder of the web view's data ($XDG_DATA_HOME/vintrel): the profile.
std::filesystem::path web_data_folder();

// The context all web views share: the program's scheme and a data folder that
// stays the same from run to run, so the page's local storage survives restarts.
WebKitWebContext* create_web_context(const AssetSource& assets, bool automation);

struct WebViewSetup {
    WebKitWebContext* context = nullptr;
    const WindowSettings* settings = nullptr;
    const std::vector<Plugin>* plugins = nullptr;  // their page scripts, in order
    ChannelBinding* channel = nullptr;
    const AccessTables* access = nullptr;  // decides where the view may navigate
    bool automation = false;
};

WebKitWebView* create_web_view(const WebViewSetup& setup);

// The address the window's page is loaded from, e.g. "vintrel://localhost/index.html".
std::string page_url(const WindowSettings& settings);

}  // namespace vintrel
