// Text operations and the conversions between numbers and their texts. Numbers are single
// precision, as the files and screens hold them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// The nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4); clamped to
// the range of a 64-bit integer.
std::int64_t whole_number(double value);

// Slicing with the error "Illegal function call" for negative lengths and starts below 1.
std::string left_text(std::string_view text, std::int64_t n);
std::string right_text(std::string_view text, std::int64_t n);
std::string mid_text(std::string_view text, std::int64_t start, std::int64_t n);
std::string mid_text(std::string_view text, std::int64_t start);  // to the end
// The code of the first byte; the empty text is "Illegal function call".
int char_code(std::string_view text);
// A one-byte text; outside 0-255 is "Illegal function call".
std::string char_of_code(std::int64_t code);
// Byte by byte as unsigned codes; a text equal to the front of a longer one is less.
int compare_text(std::string_view a, std::string_view b);
// The position (1-based) of the last character that is not a space; 0 when there is none.
int trimmed_length(std::string_view text);

// The printed form of a number: "-" or a space, then at most 7 significant digits, in plain or
// exponent form (" 5", "-5", " 12.5", " .5", " 1E+07", " 1.234568E+07"). The value is taken as
// single precision first (beyond its range: the largest single value of that sign), then rounded
// half up.
std::string text_of_number(double value);
// Reads a number from the front of a text: blanks anywhere ignored, sign, digits, point, exponent
// (E or D), or &H hexadecimal and &O (or &) octal, read as plain unsigned values ("&HFFFF" is
// 65535). Never fails: no digits gives 0, reading stops at the first character that does not fit.
// Values beyond single precision are clamped to the largest single-precision value of that sign.
float number_of_text(std::string_view text);
// The value rounded to a whole number (halves to even), right-aligned in a field of the format's
// "#" count, a minus sign taking one place; "%" and the whole number when it needs more places. A
// format without "#": "Illegal function call".
std::string formatted_number(std::string_view format, double value);

}  // namespace console
