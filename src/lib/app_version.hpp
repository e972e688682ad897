#pragma once

#include <string_view>

namespace vintrel {

// The program's version, shared by the identity, the page footer and packaging.
inline constexpr std::string_view app_version = "1.3.1";

}  // namespace vintrel
