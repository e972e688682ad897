#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

// Standard Base64 with padding.
std::string base64_encode(std::span<const std::uint8_t> bytes);

// Strict: only the standard alphabet, length a multiple of four, padding only at
// the end. Nothing for any other text.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace vintrel
