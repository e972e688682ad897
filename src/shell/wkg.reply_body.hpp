#pragma once

#include <webkit2/webkit2.h>

#include "reply_body_access.hpp"

namespace vintrel {

// Answers the page's fetch of a slice of a held response body: its bytes once, as the server sent
// them; 404 for an id that names none (any more) or an offset other than the next, 403 for a
// request not from the program's page.
void serve_reply_body(WebKitURISchemeRequest* request, const ReplyBodySlice& slice);

// Held bodies nobody fetched go once their time is up.
void expire_held_bodies_in_time();

// Held bodies go when the view's page does: a new page load, or its web process ending.
void forget_held_bodies_with(WebKitWebView* view);

}  // namespace vintrel
