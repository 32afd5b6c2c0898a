// The rows of the screen a window of the terminal has room for.
#include "console/window_view.h"

#include "console/terminal.h"

namespace console {

WindowView window_view(int lines, int columns, int cursor_row) {
  WindowView view;
  if (columns < screen_columns || lines < screen_rows - 1) return view;
  view.usable = true;
  if (lines >= screen_rows) {
    view.rows = screen_rows;
    return view;
  }
  view.rows = screen_rows - 1;
  const bool on_last_row = cursor_row == screen_rows;
  view.first_row = on_last_row ? 2 : 1;
  view.hidden_row = on_last_row ? 1 : screen_rows;
  view.mark_line = on_last_row ? 0 : view.rows - 1;
  view.mark_column = columns > screen_columns ? screen_columns : screen_columns - 1;
  return view;
}

}  // namespace console
