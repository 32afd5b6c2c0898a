// The 25x80 screen model and the writer that applies the fit, wrap, scroll and tab rules to it.
// Plain data: no terminal is involved; the console shows a Screen's frame when it waits for a key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/terminal.h"

namespace console {

enum class Ending { stay, newline };
inline constexpr Ending stay = Ending::stay;
inline constexpr Ending newline = Ending::newline;

// The attribute byte for a foreground 0-31 (16-31 blinking) and a background (low three bits used).
constexpr std::uint8_t make_attribute(int foreground, int background) {
  return static_cast<std::uint8_t>(((background & 7) << 4) | (foreground & 15) |
                                   (foreground >= 16 ? 0x80 : 0));
}

class Screen {
 public:
  static constexpr int rows = screen_rows;
  static constexpr int columns = screen_columns;
  static constexpr int window_rows = 24;  // rows 1-24 scroll; row 25 never does

  const Frame& frame() const { return frame_; }
  const Cell& at(int row, int column) const { return frame_.at(row, column); }
  // The 80 bytes of a row.
  std::string row_text(int row) const;

  int cursor_row() const { return row_; }
  // 1-81; 81 means the row is full and a wrap is pending.
  int cursor_column() const { return column_; }
  std::uint8_t attribute() const { return attribute_; }
  void set_attribute(std::uint8_t attribute) { attribute_ = attribute; }

  // Moves the cursor (row 1-25, column 1-80; the caller checks the range) and cancels a pending
  // wrap.
  void move_to(int row, int column);
  // Writes one item: when it is longer than the rest of the row and the cursor is not at column 1,
  // a newline comes first; the characters then wrap at column 80. An empty item writes nothing.
  void write_item(std::string_view text, Ending ending);
  // Writes characters from the cursor without the fit rule, wrapping at column 80.
  void write_chars(std::string_view text);
  // Column 1 of the next row; on row 24 (or 25, taken as 24) rows 1-24 scroll up instead.
  void newline();
  // Writes spaces up to column ((max(n,1)-1) mod 80)+1, starting a new row first when the cursor
  // is already past it.
  void tab_to(int column);
  // Fills all 25 rows with spaces in the current attribute and puts the cursor at row 1, column 1.
  void clear();
  // Puts a character into a cell without moving the cursor (line entry redraws this way).
  void put(int row, int column, std::uint8_t ch);

 private:
  Cell& cell(int row, int column) { return frame_.cells[(row - 1) * columns + column - 1]; }
  void sync_cursor();
  void scroll_window();

  Frame frame_{};
  int row_ = 1;
  int column_ = 1;
  std::uint8_t attribute_ = 0x07;
};

}  // namespace console
