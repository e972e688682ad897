#pragma once

#include <string>
#include <string_view>

namespace vintrel {

// A fresh random key for one web view's channel (32 hex digits).
std::string make_channel_key();

// The script injected into the window's top frame only, before any page script: the page's
// window.webkit.messageHandlers.vintrel becomes a stand-in whose postMessage sends
// {cmd, args} as JSON text with the key and a ticket, and settles once the answer for that
// ticket comes. Arguments that cannot become JSON text fail the call at once. Frames inside
// the page keep the bare handler and never see the key, so a message without it came from a
// frame that is not the program's page.
std::string channel_page_script(std::string_view key);

// The name of the window's own function that takes the host's answers: defined by the page
// script above, neither replaceable nor removable by the page.
inline constexpr std::string_view channel_answer_function = "vintrelChannelAnswer";

// The body of the function the host calls in the page to hand over a command's answer; its
// arguments are the texts `key`, `ticket` and `envelope` ({ok, value} or {ok, error} as JSON).
// An envelope the page cannot read settles the call with the failure the host would give it.
std::string channel_answer_script();

}  // namespace vintrel
