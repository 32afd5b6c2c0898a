// Which rows of the 80x25 screen a terminal window shows. A window of 25 lines or more shows all
// of them; one of 24 lines shows the 24 rows that hold the cursor and marks the row it leaves out;
// a smaller one shows none.
#pragma once

namespace console {

struct WindowView {
  bool usable = false;  // false: fewer than 80 columns or 24 lines, no row is shown
  int first_row = 1;    // the screen row on the window's top line
  int rows = 0;         // how many screen rows are shown, 25 or 24
  int hidden_row = 0;   // the screen row left out: 25, or 1 while the cursor is on row 25; 0: none
  // Where the mark of the hidden row goes: the window line at the edge the row lies beyond, in
  // the column right of the screen when the window is wider, else in the screen's last column
  // (0-based, as the window counts).
  int mark_line = 0;
  int mark_column = 0;
};

// The view of a window of lines x columns while the cursor is on screen row cursor_row (1-25).
WindowView window_view(int lines, int columns, int cursor_row);

}  // namespace console
