#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vintrel {

// Where the page fetches a held response body, a slice at a time: "/reply-body/<id>/<from>"
// under the program's scheme, `from` the byte the slice starts at, in decimal.
inline constexpr std::string_view reply_body_path = "/reply-body/";

// The type every slice is served as, whatever type the server gave the reply: neither a script's
// nor a style sheet's, so with the scheme's `nosniff` a held body is only ever data to the page.
inline constexpr const char* held_body_content_type = "application/octet-stream";

struct ReplyBodySlice {
    std::string_view id;
    std::uint64_t from = 0;
};

// The id and offset named by a scheme path under reply_body_path; nothing for any other path,
// nor for an offset that is not plain decimal digits within 64 bits.
std::optional<ReplyBodySlice> reply_body_slice(std::string_view path);

// Whether a scheme request may read a held body: a GET from the program's own page, shown in
// the web view that asked (`view_url`), and not from a frame of another origin (a cross-origin
// request names its `origin`; the page's own GET names none or its own).
bool may_read_reply_body(std::string_view method, std::string_view view_url,
                         std::optional<std::string_view> origin);

}  // namespace vintrel
