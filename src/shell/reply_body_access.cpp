/*
 * Parses held-body slice paths and decides which scheme requests may read them.
 */
#include "reply_body_access.hpp"

#include <charconv>
#include <system_error>

#include "access_policy.hpp"
#include "identity.hpp"

namespace vintrel {

// "/reply-body/abc/1024" gives id "abc" from 1024; no second slash, empty digits or "+5" give
// nothing. The id views into path.
std::optional<ReplyBodySlice> reply_body_slice(std::string_view path) {
    if (!path.starts_with(reply_body_path)) return std::nullopt;
    path.remove_prefix(reply_body_path.size());
    const auto slash = path.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view digits = path.substr(slash + 1);
    ReplyBodySlice slice{path.substr(0, slash)};
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, slice.from);
    if (digits.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return slice;
}

bool may_read_reply_body(std::string_view method, std::string_view view_url,
                         std::optional<std::string_view> origin) {
    // Only a GET from the own page passes.
    if (method != "GET" || !is_own_page(view_url)) return false;
    return !origin || *origin == page_origin;
}

}  // namespace vintrel
