#pragma once

#include <cstdint>
#include <span>

namespace vintrel::icons {

// The window's title-bar and task-bar icon: the 32-pixel program icon as
// 8-bit RGBA, straight (not premultiplied) alpha, rows top to bottom, no
// padding, so the stride is width * 4. The bytes live in constant data for the
// life of the process; callers borrow them.
inline constexpr int window_icon_width = 32;
inline constexpr int window_icon_height = 32;

std::span<const std::uint8_t> window_icon_rgba();

}  // namespace vintrel::icons
