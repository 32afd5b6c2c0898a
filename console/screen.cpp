// The screen model's writer: where each character lands, when a row wraps and when the text
// window (rows 1-24) scrolls.
#include "console/screen.h"

#include <algorithm>

namespace console {

std::string Screen::row_text(int row) const {
  std::string text(columns, ' ');
  for (int c = 1; c <= columns; ++c) text[c - 1] = static_cast<char>(at(row, c).ch);
  return text;
}

void Screen::move_to(int row, int column) {
  row_ = row;
  column_ = column;
  sync_cursor();
}

void Screen::write_item(std::string_view text, Ending ending) {
  const int used = column_ - 1;
  // The rest of the row is `columns - used`: 10 characters at column 75 find 6 cells and start a
  // new row. With a wrap pending at 81 the rest is 0, so an empty text passes without a move.
  // `used > 0` keeps an item longer than a row from skipping a row it could start on.
  if (static_cast<long>(text.size()) > columns - used && used > 0) newline();
  write_chars(text);
  if (ending == Ending::newline) newline();
  sync_cursor();
}

void Screen::write_chars(std::string_view text) {
  for (char ch : text) {
    // The wrap is taken before a character, not after one, so a row filled to column 80 stays put,
    // and filling row 24 scrolls nothing until more text comes.
    if (column_ > columns) newline();
    cell(row_, column_) = Cell{static_cast<std::uint8_t>(ch), attribute_};
    ++column_;
  }
  sync_cursor();
}

void Screen::newline() {
  column_ = 1;
  if (row_ == rows) row_ = window_rows;
  if (row_ == window_rows) {
    scroll_window();
  } else {
    ++row_;
  }
  sync_cursor();
}

void Screen::tab_to(int column) {
  const int target = (std::max(column, 1) - 1) % columns + 1;
  if (column_ > target) newline();
  while (column_ < target) write_chars(" ");
  sync_cursor();
}

void Screen::clear() {
  frame_.cells.fill(Cell{' ', attribute_});
  move_to(1, 1);
}

void Screen::put(int row, int column, std::uint8_t ch) {
  cell(row, column) = Cell{ch, attribute_};
}

void Screen::scroll_window() {
  auto first = frame_.cells.begin();
  // The target starts before the source, so this forward copy is valid although the ranges
  // overlap.
  std::copy(first + columns, first + window_rows * columns, first);
  std::fill(first + (window_rows - 1) * columns, first + window_rows * columns,
            Cell{' ', attribute_});
}

void Screen::sync_cursor() {
  frame_.cursor_row = row_;
  frame_.cursor_column = std::min(column_, columns);
}

}  // namespace console
