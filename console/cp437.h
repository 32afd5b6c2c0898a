// The code page 437 glyphs of the screen's bytes and the way back from typed Unicode characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// The Unicode character shown for a byte: 0 as a blank, 1-31 and 127 as their graphic glyphs.
char32_t cp437_to_unicode(std::uint8_t byte);
// The byte of a Unicode character, or -1 when code page 437 has none.
int unicode_to_cp437(char32_t ch);
// UTF-8 of a byte string's glyphs, and back (characters without a byte become '?').
std::string cp437_to_utf8(std::string_view bytes);
std::string utf8_to_cp437(std::string_view utf8);
// Appends the UTF-8 form of a character.
void append_utf8(std::string& out, char32_t ch);

}  // namespace console
