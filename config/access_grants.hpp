#pragma once

#include <string_view>
#include <vector>

namespace vintrel {

// The fixed grants for the window "main" and the program's own pages.
const std::vector<std::string_view>& granted_platform_commands();
// The URL opener's global scope.
const std::vector<std::string_view>& opener_url_patterns();

inline constexpr std::string_view granted_window_pattern = "main";

}  // namespace vintrel
