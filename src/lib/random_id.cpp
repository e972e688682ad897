/*
 * Makes a 32-character lowercase hex id from 16 bytes of getrandom, and throws when the call fails
 * or returns fewer bytes.
 */
#include "random_id.hpp"

#include <sys/random.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace vintrel {

std::string random_hex_id() {
    std::array<std::uint8_t, 16> bytes{};
    if (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("no random bytes for an id");
    constexpr char hex[] = "0123456789abcdef";
    std::string id;
    id.reserve(bytes.size() * 2);
    for (const auto byte : bytes) {
        // High nibble first, so byte 0xA5 gives "a5".
        id += hex[byte >> 4U];
        id += hex[byte & 0xFU];
    }
    return id;
}

}  // namespace vintrel
