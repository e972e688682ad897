#include "reply_body_access.hpp"

#include "access_policy.hpp"
#include "identity.hpp"

namespace vintrel {

std::optional<std::string_view> reply_body_id(std::string_view path) {
    if (!path.starts_with(reply_body_path)) return std::nullopt;
    return path.substr(reply_body_path.size());
}

bool may_read_reply_body(std::string_view method, std::string_view view_url,
                         std::optional<std::string_view> origin) {
    if (method != "GET" || !is_own_page(view_url)) return false;
    return !origin || *origin == page_origin;
}

}  // namespace vintrel
