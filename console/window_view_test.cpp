// The rows a window shows: all 25, the 24 around the cursor with the mark of the hidden row, or
// none in a window too small.
#include "console/window_view.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(WindowView, RowsShownForEachSize) {
  struct Case {
    const char* name;
    int lines, columns, cursor_row;
    WindowView view;
  };
  const Case cases[] = {
      {"80x25", 25, 80, 25, {true, 1, 25, 0, 0, 0}},
      {"larger", 50, 132, 25, {true, 1, 25, 0, 0, 0}},
      {"80x24, cursor on row 1", 24, 80, 1, {true, 1, 24, 25, 23, 79}},
      {"80x24, cursor on row 24", 24, 80, 24, {true, 1, 24, 25, 23, 79}},
      {"80x24, cursor on row 25", 24, 80, 25, {true, 2, 24, 1, 0, 79}},
      {"100x24 marks right of the screen", 24, 100, 3, {true, 1, 24, 25, 23, 80}},
      {"100x24, cursor on row 25", 24, 100, 25, {true, 2, 24, 1, 0, 80}},
      {"80x23", 23, 80, 1, {false, 1, 0, 0, 0, 0}},
      {"79x25", 25, 79, 1, {false, 1, 0, 0, 0, 0}},
      {"1x1", 1, 1, 1, {false, 1, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowView view = window_view(c.lines, c.columns, c.cursor_row);
    EXPECT_EQ(view.usable, c.view.usable);
    EXPECT_EQ(view.first_row, c.view.first_row);
    EXPECT_EQ(view.rows, c.view.rows);
    EXPECT_EQ(view.hidden_row, c.view.hidden_row);
    EXPECT_EQ(view.mark_line, c.view.mark_line);
    EXPECT_EQ(view.mark_column, c.view.mark_column);
  }
}

}  // namespace
}  // namespace console
