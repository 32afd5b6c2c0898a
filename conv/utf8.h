// UTF-8 as the exchange files hold it: checking it, and finding the characters that code page 437
// has no byte for.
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

// A character of well-formed UTF-8 that code page 437 cannot hold, as "U+20AC (€)" ("U+0009" for
// a control character).
std::optional<std::string> first_outside_cp437(std::string_view utf8);

// Text of Windows-1252 (which holds ISO-8859-1's letters) as UTF-8; the five bytes that code page
// has no character for become U+FFFD.
std::string cp1252_to_utf8(std::string_view bytes);

// Well-formed UTF-8 with each character that code page 437 cannot hold replaced by "?"; `replaced`
// names the first of them as first_outside_cp437 does (empty when none was).
std::string with_cp437_characters(std::string_view utf8, std::string& replaced);

}  // namespace conv
