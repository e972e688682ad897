#pragma once

#include <string_view>

#include "app_version.hpp"  // program_name

namespace vintrel {

inline constexpr std::string_view product_name = "Vintrel";
inline constexpr std::string_view maker_name = "mostrand";
// The shell's name for the application; also the desktop entry's file name.
inline constexpr std::string_view app_identifier = "com.mostrand.vintrel";

// The page is served from this origin on every run, so its local storage is
// found again after a restart.
inline constexpr std::string_view page_scheme = "vintrel";
inline constexpr std::string_view page_origin = "vintrel://localhost";

}  // namespace vintrel
