// UTF-8 decoding with the strict rules of well-formed text, on which the code page 437 forms of
// imported texts rest.
#include "conv/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/cp437.h"

namespace conv {
namespace {

// Lies above 0x10FFFF, the highest code next_character accepts, so it cannot be mistaken for a
// decoded character.
constexpr char32_t not_a_character = 0xFFFFFFFF;

// Where char is signed, bytes from 0x80 up would be negative; the cast keeps them in 0-255 for the
// range tests and masks.
unsigned byte_at(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

enum class Folds { kept, joined };

// Where the byte at k goes on when folds are joined: past a line end (CRLF or LF) with a space or
// a tab after it, else k itself.
std::size_t past_fold(std::string_view text, std::size_t k) {
  const std::size_t line_feed = k < text.size() && text[k] == '\r' ? k + 1 : k;
  if (line_feed + 1 < text.size() && text[line_feed] == '\n' &&
      (text[line_feed + 1] == ' ' || text[line_feed + 1] == '\t')) {
    return line_feed + 2;
  }
  return k;
}

// Decodes the character at i and moves i past it; not_a_character for a malformed sequence, with
// i moved past its first byte. With folds joined, a fold may stand before any byte after the first.
char32_t next_character(std::string_view text, std::size_t& i, Folds folds = Folds::kept) {
  const unsigned lead = byte_at(text, i++);
  if (lead < 0x80) return lead;
  int extra;
  char32_t ch, lowest;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, ch = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, ch = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, ch = lead & 0x07, lowest = 0x10000;
  } else {
    return not_a_character;
  }
  std::size_t k = i;
  for (int n = 0; n < extra; ++n, ++k) {
    if (folds == Folds::joined) k = past_fold(text, k);
    if (k >= text.size() || (byte_at(text, k) & 0xC0) != 0x80) return not_a_character;
    ch = ch << 6 | (byte_at(text, k) & 0x3F);
  }
  if (ch < lowest || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return not_a_character;
  i = k;
  return ch;
}

// The characters of Windows-1252's bytes 0x80-0x9F.
constexpr char32_t cp1252_high[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

std::string code_of(char32_t ch, std::string_view text) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
  // Control characters are named by their code alone.
  if (ch < 0x20 || ch == 0x7F) return std::string(code);
  return std::string(code) + " (" + std::string(text) + ")";
}

// The nearest form of the typographic characters that code page 437 lacks. The no-break space is
// not one of them: the code page has it (0xFF), and a stored one comes back from an export.
struct NearestForm {
  char32_t ch;
  std::string_view form;
};
constexpr NearestForm nearest_forms[] = {
    {0x00A9, "(C)"}, {0x00AD, ""},   {0x00AE, "(R)"}, {0x00B4, "'"},   {0x00D7, "x"},
    {0x02BC, "'"},   {0x02C6, "^"},  {0x02DC, "~"},   {0x2002, " "},   {0x2003, " "},
    {0x2007, " "},   {0x2009, " "},  {0x200A, " "},   {0x200B, ""},    {0x2010, "-"},
    {0x2011, "-"},   {0x2012, "-"},  {0x2013, "-"},   {0x2014, "-"},   {0x2015, "-"},
    {0x2018, "'"},   {0x2019, "'"},  {0x201A, ","},   {0x201B, "'"},   {0x201C, "\""},
    {0x201D, "\""},  {0x201E, "\""}, {0x201F, "\""},  {0x2026, "..."}, {0x202F, " "},
    {0x2032, "'"},   {0x2033, "\""}, {0x2039, "<"},   {0x203A, ">"},   {0x2044, "/"},
    {0x20AC, "EUR"}, {0x2122, "TM"}, {0x2212, "-"},
};

const NearestForm* nearest_form_of(char32_t ch) {
  for (const NearestForm& entry : nearest_forms) {
    if (entry.ch == ch) return &entry;
  }
  return nullptr;
}

bool has_cp437_form(char32_t ch) {
  return nearest_form_of(ch) != nullptr || console::unicode_to_cp437(ch) >= 0;
}

// Where the ASCII bytes from `at` on end, looked at eight at a time.
std::size_t past_ascii(std::string_view text, std::size_t at) {
  constexpr std::uint64_t high_bits = 0x8080808080808080u;
  for (std::uint64_t word; at + sizeof word <= text.size(); at += sizeof word) {
    std::memcpy(&word, text.data() + at, sizeof word);
    if ((word & high_bits) != 0) break;
  }
  while (at < text.size() && byte_at(text, at) < 0x80) ++at;
  return at;
}

// The line of the byte at `at`.
int line_at(std::string_view text, std::size_t at) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

Utf8Text checked(std::string_view file, Folds folds) {
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  const std::string_view text =
      file.starts_with(byte_order_mark) ? file.substr(byte_order_mark.size()) : file;
  for (std::size_t i = 0; i < text.size();) {
    if (byte_at(text, i) < 0x80) {  // ASCII, most of a file, is well-formed by itself
      i = past_ascii(text, i + 1);
      continue;
    }
    const std::size_t start = i;
    if (next_character(text, i, folds) == not_a_character) {
      return {{}, "line " + std::to_string(line_at(text, start)) + ": the text is not UTF-8"};
    }
  }
  return {text, {}};
}

}  // namespace

bool is_printable_ascii(std::string_view text) {
  // No branch per byte: the compiler may take many bytes a step.
  bool printable = true;
  for (const char ch : text) printable &= static_cast<unsigned char>(ch - 0x20) < 0x5F;
  return printable;
}

std::string cp1252_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    // Outside 0x80-0x9F a byte's value is already its Unicode code; inside, 0x80 takes entry 0,
    // U+20AC.
    console::append_utf8(out, value >= 0x80 && value < 0xA0 ? cp1252_high[value - 0x80] : value);
  }
  return out;
}

std::string with_cp437_characters(std::string_view utf8, std::string& replaced) {
  if (is_printable_ascii(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const char32_t ch = next_character(utf8, i);
    if (const NearestForm* nearest = nearest_form_of(ch)) {
      out.append(nearest->form);
    } else if (console::unicode_to_cp437(ch) >= 0) {
      out.append(utf8.substr(start, i - start));
    } else {
      if (replaced.empty()) replaced = code_of(ch, utf8.substr(start, i - start));
      out += '?';
    }
  }
  return out;
}

Utf8Text checked_utf8(std::string_view file) {
  return checked(file, Folds::kept);
}

Utf8Text checked_folded_utf8(std::string_view file) {
  return checked(file, Folds::joined);
}

std::optional<std::string> first_outside_cp437(std::string_view utf8) {
  if (is_printable_ascii(utf8)) return std::nullopt;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const char32_t ch = next_character(utf8, i);
    if (!has_cp437_form(ch)) return code_of(ch, utf8.substr(start, i - start));
  }
  return std::nullopt;
}

std::string cp437_bytes_of(std::string_view utf8, std::string& replaced) {
  if (is_printable_ascii(utf8)) return std::string(utf8);
  return console::utf8_to_cp437(with_cp437_characters(utf8, replaced));
}

std::string utf8_of_stored(std::string_view bytes) {
  // Both the byte 0 and the blank show as a blank.
  std::size_t end = bytes.size();
  while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0')) --end;
  const std::string_view text = bytes.substr(0, end);
  if (is_printable_ascii(text)) return std::string(text);
  return console::cp437_to_utf8(text);
}

}  // namespace conv
