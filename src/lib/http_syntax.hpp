#pragma once

#include <string_view>

namespace vintrel {

// An HTTP token: one or more letters, digits or ! # $ % & ' * + - . ^ _ ` | ~
bool is_http_token(std::string_view text);

// A header value may hold any byte but the control characters other than TAB, and DEL.
bool is_usable_header_value(std::string_view value);

// A response header value kept as text: only TAB and visible ASCII (0x20..0x7E).
bool is_visible_header_value(std::string_view value);

}  // namespace vintrel
