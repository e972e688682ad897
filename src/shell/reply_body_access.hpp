#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vintrel {

// Where the page fetches a held response body: "/reply-body/<id>" under the program's scheme.
inline constexpr std::string_view reply_body_path = "/reply-body/";

// The id named by a scheme path under reply_body_path; nothing for any other path.
std::optional<std::string_view> reply_body_id(std::string_view path);

// Whether a scheme request may read a held body: a GET from the program's own page, shown in
// the web view that asked (`view_url`), and not from a frame of another origin (a cross-origin
// request names its `origin`; the page's own GET names none or its own).
bool may_read_reply_body(std::string_view method, std::string_view view_url,
                         std::optional<std::string_view> origin);

}  // namespace vintrel
