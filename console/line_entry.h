// Line entry: the prompt, the editing keys and the two ways a typed line is returned.
#pragma once

#include <string>
#include <string_view>

#include "console/screen.h"

namespace console {

inline constexpr int max_line_length = 255;

// Writes the prompt, lets the user type and edit one line at the cursor in the current colours,
// and returns one item of it on Enter: leading blanks skipped, a double-quoted item taken whole
// (commas kept), else the text up to a comma without its trailing spaces. A line with anything
// after the item is refused with "Redo from start" and the prompt again. `after_enter` newline
// moves to the next row after Enter; stay leaves the cursor where Enter was pressed.
std::string input_field(std::string_view prompt, Ending after_enter);
// As input_field, always with a newline after Enter, but returns the whole line as typed.
std::string input_line(std::string_view prompt);

// The item that input_field takes from a line; false when the line must be typed again.
bool parse_field(std::string_view line, std::string& item);

}  // namespace console
