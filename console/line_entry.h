// Line entry: the prompt, the editing keys and the two ways a typed line is returned.
#pragma once

#include <functional>
#include <optional>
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

// What an entry of the rule-taking input_line does beyond the plain one.
struct LineRules {
  // Esc ends the entry without an answer instead of erasing the line (Ctrl+U still erases it).
  bool esc_cancels = false;
  // Enter with a line this refuses sounds the bell and the editing goes on with the line as it
  // is; empty, every line is taken.
  std::function<bool(std::string_view line)> accepts;
};
// As input_line, with the rules: the whole line once Enter is pressed on a line that is accepted,
// none when Esc cancelled the entry. Either way a newline follows.
std::optional<std::string> input_line(std::string_view prompt, const LineRules& rules);

// The item that input_field takes from a line; false when the line must be typed again.
bool parse_field(std::string_view line, std::string& item);

}  // namespace console
