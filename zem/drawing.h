// The frame that every screen of the calendar shares and the placing of texts on it.
#pragma once

#include <string_view>

namespace zem {

// Clears the screen to white on blue and draws the double-lined frame round all 25 rows.
void draw_frame();
// Writes the text at the row and column in the current colours.
void print_at(int row, int column, std::string_view text);
// Writes the text in the middle of the 80 columns of the row, an odd blank to its right.
void print_centred(int row, std::string_view text);

}  // namespace zem
