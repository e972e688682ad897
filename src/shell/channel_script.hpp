#pragma once

#include <string>
#include <string_view>

namespace vintrel {

// A fresh random key for one web view's channel (32 hex digits).
std::string make_channel_key();

// The script injected into the window's top frame only, before any page script: the
// page's window.webkit.messageHandlers.vintrel becomes a stand-in whose postMessage sends
// {cmd, args} with the key. Frames inside the page keep the bare handler and never see the
// key, so a message without it came from a frame that is not the program's page.
std::string channel_page_script(std::string_view key);

}  // namespace vintrel
