// The code page 437 glyph table: how each screen byte is shown on a Unicode terminal, and which
// byte a typed Unicode character stands for.
#include "console/cp437.h"

#include <array>
#include <unordered_map>

namespace console {
namespace {

// Indexed by the byte itself, so the order is the code page's order. An entry left out would still
// compile: it would shift those after it and leave a zero at the end.
constexpr std::array<char32_t, 32> low_glyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Indexed by the byte minus 128: byte 0x80 is the first entry and byte 0xFF the last.
constexpr std::array<char32_t, 128> high_glyphs = {
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// Built on the first lookup from cp437_to_unicode, so the two directions cannot drift apart when a
// glyph is changed.
const std::unordered_map<char32_t, int>& reverse_table() {
  static const auto table = [] {
    std::unordered_map<char32_t, int> map;
    // Byte 0 shows the same blank as byte 32. Leaving it out keeps the space from being entered
    // under byte 0.
    for (int b = 1; b < 256; ++b) map.emplace(cp437_to_unicode(static_cast<std::uint8_t>(b)), b);
    return map;
  }();
  return table;
}

// Decodes one UTF-8 character at i and moves i past it; a malformed byte decodes as itself.
char32_t next_utf8(std::string_view text, std::size_t& i) {
  auto lead = static_cast<unsigned char>(text[i++]);
  // The lead byte tells how many bytes follow: 0xE2 gives two. A stray 0x80-0xBF gives none and so
  // stands for itself.
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // The mask drops the length bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
  // following bytes. E2 99 A5 starts with 2, then becomes 0x99 and finally 0x2665, the heart of
  // byte 3.
  char32_t ch = extra == 0 ? lead : lead & (0x3F >> extra);
  // The size check ends a sequence that is cut short at the end of the text, so nothing is read
  // beyond it.
  for (int k = 0; k < extra && i < text.size(); ++k) {
    ch = (ch << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return ch;
}

}  // namespace

// The size of the character chooses one to four bytes, each following byte carrying six bits.
// U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
void append_utf8(std::string& out, char32_t ch) {
  auto put = [&out](unsigned value) { out.push_back(static_cast<char>(value)); };
  if (ch < 0x80) {
    put(ch);
  } else if (ch < 0x800) {
    put(0xC0 | (ch >> 6));
    put(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    put(0xE0 | (ch >> 12));
    put(0x80 | ((ch >> 6) & 0x3F));
    put(0x80 | (ch & 0x3F));
  } else {
    put(0xF0 | (ch >> 18));
    put(0x80 | ((ch >> 12) & 0x3F));
    put(0x80 | ((ch >> 6) & 0x3F));
    put(0x80 | (ch & 0x3F));
  }
}

char32_t cp437_to_unicode(std::uint8_t byte) {
  if (byte < 32) return low_glyphs[byte];
  // Must come before the test below, which would return 127 as a control character instead of its
  // glyph.
  if (byte == 127) return U'\u2302';
  if (byte < 128) return byte;
  return high_glyphs[byte - 128];
}

int unicode_to_cp437(char32_t ch) {
  // Printable ASCII needs no table. 127 is left to the lookup, which has no entry for it because
  // byte 127 shows U+2302, so the result is -1.
  if (ch >= 32 && ch < 127) return static_cast<int>(ch);
  auto found = reverse_table().find(ch);
  return found == reverse_table().end() ? -1 : found->second;
}

std::string cp437_to_utf8(std::string_view bytes) {
  std::string out;
  // A lower bound only: glyphs outside ASCII take two or three bytes each.
  out.reserve(bytes.size());
  for (char b : bytes) append_utf8(out, cp437_to_unicode(static_cast<std::uint8_t>(b)));
  return out;
}

std::string utf8_to_cp437(std::string_view utf8) {
  std::string out;
  // The loop has no step of its own, because next_utf8 moves i on by at least one byte.
  for (std::size_t i = 0; i < utf8.size();) {
    int byte = unicode_to_cp437(next_utf8(utf8, i));
    // The test must come before the cast, which would turn -1 into byte 0xFF, a valid character.
    out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
  }
  return out;
}

}  // namespace console
