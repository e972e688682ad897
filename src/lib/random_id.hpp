#pragma once

#include <string>

namespace vintrel {

// 128 random bits from the system as 32 lowercase hex digits: a name nobody can guess.
// Throws std::runtime_error when the system has no random bytes to give.
std::string random_hex_id();

}  // namespace vintrel
