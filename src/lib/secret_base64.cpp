/*
 * Converts bytes to and from standard padded base64 through OpenSSL, and refuses malformed text
 * before decoding it.
 */
#include "secret_base64.hpp"

#include <openssl/evp.h>

namespace vintrel {

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    // Four characters for every three bytes, rounded up: 5 bytes give 8 characters.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    // EVP_EncodeBlock writes a terminating NUL after the text.
    std::vector<unsigned char> buffer(out.size() + 1);
    const int length = EVP_EncodeBlock(buffer.data(), bytes.data(), static_cast<int>(bytes.size()));
    out.assign(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(length));
    return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (c == '=') {
            // An '=' may stand only in the last two places, and the branch below refuses any
            // letter after it.
            if (i + 2 < text.size()) return std::nullopt;
            ++padding;
        } else if (!letter || padding > 0) {
            return std::nullopt;
        }
    }
    std::vector<std::uint8_t> out(text.size() / 4 * 3);
    // EVP_DecodeBlock skips nothing here (the text was checked) but counts padding as zeros.
    const int length =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    // A negative length means OpenSSL refused the text.
    if (length < 0) return std::nullopt;
    // Padding is decoded as zero bytes, so each '=' removes one byte: 8 characters ending in one
    // '=' decode to 6 bytes, trimmed to 5.
    out.resize(static_cast<std::size_t>(length) - padding);
    return out;
}

}  // namespace vintrel
