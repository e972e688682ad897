#pragma once

#include <array>
#include <cstdint>

namespace vintrel {

// The per-user key that seals secrets kept by the page (AES-256).
using SecretKey = std::array<std::uint8_t, 32>;

}  // namespace vintrel
