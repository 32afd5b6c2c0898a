// UTF-8 as the exchange files hold it: checking it, and the forms its characters take in code
// page 437.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace conv {

// An exchange file's text without a leading byte order mark, or "line 7: the text is not UTF-8"
// for the first byte that is not part of well-formed UTF-8 (overlong forms, surrogates and codes
// beyond U+10FFFF included); the text is empty then.
struct Utf8Text {
  std::string_view text;
  std::string error;
};
Utf8Text checked_utf8(std::string_view file);
// The same for a file of folded content lines (iCalendar, vCard), which are folded by octets: a
// line end with a space or a tab after it may stand inside a character, as the unfolded text joins
// it again; the text keeps its folds.
Utf8Text checked_folded_utf8(std::string_view file);

// The first character of well-formed UTF-8 that has no form in code page 437 (neither a byte of
// its own nor a nearest form), as "U+0159 (ř)" ("U+0009" for a control character).
std::optional<std::string> first_outside_cp437(std::string_view utf8);

// Text of Windows-1252 (which holds ISO-8859-1's letters) as UTF-8; the five bytes that code page
// has no character for become U+FFFD.
std::string cp1252_to_utf8(std::string_view bytes);

// Printable ASCII is its own form in UTF-8 and in code page 437, and needs no decoding.
bool is_printable_ascii(std::string_view text);

// Well-formed UTF-8 with each character in its code page 437 form: the code page's own character,
// else the nearest form of a typographic character (dashes and minus "-", curly quotes straight
// ones, "…" "...", the spaces of other widths " ", "€" "EUR", a soft hyphen nothing, ...), else
// "?". `replaced` names the first character that became "?" as
// first_outside_cp437 does (empty when none did).
std::string with_cp437_characters(std::string_view utf8, std::string& replaced);
// The code page 437 bytes of those forms, as a record stores them.
std::string cp437_bytes_of(std::string_view utf8, std::string& replaced);

// The UTF-8 text of a stored field: the code page 437 glyphs of its bytes without the blanks that
// pad it.
std::string utf8_of_stored(std::string_view bytes);

}  // namespace conv
