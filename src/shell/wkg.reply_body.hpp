#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace vintrel {

// Answers the page's fetch of a held response body: its bytes once, as the server sent them;
// 404 for an id that names none (any more), 403 for a request not from the program's page.
void serve_reply_body(WebKitURISchemeRequest* request, std::string_view id);

// Held bodies nobody fetched go once their time is up.
void expire_held_bodies_in_time();

// Held bodies go when the view's page does: a new page load, or its web process ending.
void forget_held_bodies_with(WebKitWebView* view);

}  // namespace vintrel
