/*
 * Byte-level checks on HTTP header syntax: names that are tokens, values that may be sent, and
 * response values plain enough to keep as text.
 */
#include "http_syntax.hpp"

#include <algorithm>

namespace vintrel {
namespace {

bool is_token_char(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

bool is_http_token(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return is_token_char(static_cast<unsigned char>(c));
    });
}

bool is_usable_header_value(std::string_view value) {
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // CR, LF and NUL are refused here, but bytes 0x80 and up pass, so a UTF-8 value may be
        // sent.
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

bool is_visible_header_value(std::string_view value) {
    return std::all_of(value.begin(), value.end(), [](char c) {
        // Unlike the check above, any byte 0x80 or higher fails here; an empty value passes both.
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= 0x20 && byte <= 0x7E);
    });
}

}  // namespace vintrel
