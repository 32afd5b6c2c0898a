// The code-page-437 line-drawing and block characters the screens draw their frames with, named
// once for every program, and the one line a frame is made of.
#pragma once

#include <string>

namespace console::glyph {

inline constexpr char double_top_left = '\xC9';          // ╔
inline constexpr char double_top_right = '\xBB';         // ╗
inline constexpr char double_bottom_left = '\xC8';       // ╚
inline constexpr char double_bottom_right = '\xBC';      // ╝
inline constexpr char double_across = '\xCD';            // ═
inline constexpr char double_upright = '\xBA';           // ║
inline constexpr char double_tee_left = '\xCC';          // ╠
inline constexpr char double_tee_right = '\xB9';         // ╣
inline constexpr char double_single_tee_left = '\xC7';   // ╟
inline constexpr char double_single_tee_right = '\xB6';  // ╢
inline constexpr char double_foot = '\xCF';  // ╧, a single upright standing on a double line

inline constexpr char single_top_left = '\xDA';   // ┌
inline constexpr char single_top_right = '\xBF';  // ┐
inline constexpr char single_across = '\xC4';     // ─
inline constexpr char single_upright = '\xB3';    // │
inline constexpr char single_tee_left = '\xC3';   // ├
inline constexpr char single_tee_up = '\xC1';     // ┴
inline constexpr char single_tee_right = '\xB4';  // ┤

inline constexpr char dark_shade = '\xB2';        // ▓
inline constexpr char lower_half_block = '\xDC';  // ▄

// `left`, `width` times `fill`, then `right`: one line of a frame.
inline std::string frame_line(char left, char fill, int width, char right) {
  return left + std::string(static_cast<std::size_t>(width), fill) + right;
}

}  // namespace console::glyph
