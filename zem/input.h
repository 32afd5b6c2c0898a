// What the calendar's screens read from the keyboard besides single keys: a line typed on a row
// of the frame, a date typed, and the letter keys taken in either case.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/lifecycle.h"

namespace zem {

// Blanks columns 2-79 of the row and reads a whole line typed after the prompt at the column. A
// comma is part of the answer: no answer is ever refused with "Redo from start", whose extra rows
// would scroll the frame. `trim` drops the blanks around the answer. Esc cancels the question: no
// answer. A line that `fits` refuses stays on the row with the bell, for correction.
using Answer = std::optional<std::string>;
Answer read_line_at(int row, int column, std::string_view prompt, bool trim,
                    const std::function<bool(std::string_view)>& fits = {});

// "MMDDYYYY" as a real date; none for any other text.
std::optional<console::Date> date_of_mmddyyyy(std::string_view text);

// The letter in upper case; any other byte as it is.
char upper_case(char ch);

// The key is the letter (given in upper case) in either case.
bool is_letter_key(std::string_view key, char upper);

}  // namespace zem
