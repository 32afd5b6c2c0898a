// Key texts as read_key and wait_key deliver them: ordinary keys are one byte, extended keys two
// bytes, a zero byte and the PC scan code.
#pragma once

#include <string_view>

namespace console::key {

inline constexpr std::string_view extended(const char (&two)[3]) {
  return {two, 2};
}

inline constexpr char enter = 13;
inline constexpr char esc = 27;
inline constexpr char backspace = 8;
inline constexpr char tab = 9;
inline constexpr char ctrl_c = 3;

inline constexpr std::string_view f1 = extended("\0;");
inline constexpr std::string_view f2 = extended("\0<");
inline constexpr std::string_view f3 = extended("\0=");
inline constexpr std::string_view f4 = extended("\0>");
inline constexpr std::string_view f5 = extended("\0?");
inline constexpr std::string_view f6 = extended("\0@");
inline constexpr std::string_view f7 = extended("\0A");
inline constexpr std::string_view f8 = extended("\0B");
inline constexpr std::string_view f9 = extended("\0C");
inline constexpr std::string_view f10 = extended("\0D");
inline constexpr std::string_view f11 = extended("\0\x85");
inline constexpr std::string_view f12 = extended("\0\x86");
inline constexpr std::string_view home = extended("\0G");
inline constexpr std::string_view up = extended("\0H");
inline constexpr std::string_view page_up = extended("\0I");
inline constexpr std::string_view left = extended("\0K");
inline constexpr std::string_view right = extended("\0M");
inline constexpr std::string_view end = extended("\0O");
inline constexpr std::string_view down = extended("\0P");
inline constexpr std::string_view page_down = extended("\0Q");
inline constexpr std::string_view ins = extended("\0R");
inline constexpr std::string_view del = extended("\0S");
inline constexpr std::string_view shift_tab = extended("\0\x0f");
inline constexpr std::string_view ctrl_left = extended("\0s");
inline constexpr std::string_view ctrl_right = extended("\0t");
inline constexpr std::string_view ctrl_end = extended("\0u");

// The scan code of an extended key, or 0 for an ordinary key or no key.
inline constexpr unsigned char scan_code(std::string_view key) {
  return key.size() == 2 && key[0] == '\0' ? static_cast<unsigned char>(key[1]) : 0;
}

}  // namespace console::key
