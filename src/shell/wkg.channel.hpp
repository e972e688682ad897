#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "command_router.hpp"

namespace vintrel {

// The name of the page's message handler: window.webkit.messageHandlers.vintrel.
inline constexpr const char* command_channel_name = "vintrel";

struct ChannelBinding {
    CommandRouter* router = nullptr;
    std::string key;  // made by attach_command_channel
    std::string window_label;
    WebKitWebView* view = nullptr;
    NativeWindow* window = nullptr;
};

// Connects the page's command channel of one web view to the router and adds the
// top-frame script that holds the channel's key. Commands from anywhere else (a frame
// inside the page, a page that is not the program's) are refused. The binding must
// outlive the content manager.
void attach_command_channel(WebKitUserContentManager* content, ChannelBinding* binding);

}  // namespace vintrel
