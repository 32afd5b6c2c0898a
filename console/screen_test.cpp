// The screen model's writing rules: fit, wrap, newline and scroll, tab and clear, checked on the
// cases the screens count on and against a naive reference model.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "console/testing/session.h"

namespace console {
namespace {

using testing::colour;

// Each row holds its own number, so a test can tell from the text whether a row moved. The longest
// text is 6 characters, so no write wraps or scrolls, not even on row 25.
Screen screen_with_numbered_rows() {
  Screen screen;
  for (int r = 1; r <= Screen::rows; ++r) {
    screen.move_to(r, 1);
    screen.write_chars("row " + std::to_string(r));
  }
  return screen;
}

// Fills row 5 exactly, then moves away. Rows 6 and 1 keep their numbers, which shows that the
// pending wrap was dropped and neither overwrote the next row nor scrolled the window.
TEST(ScreenWriter, FullRowWithStayLeavesTheWrapPendingUntilLocate) {
  Screen screen = screen_with_numbered_rows();
  screen.move_to(5, 1);
  screen.write_item(std::string(80, 'A'), stay);
  EXPECT_EQ(screen.cursor_row(), 5);
  EXPECT_EQ(screen.cursor_column(), 81);
  // The frame never shows column 81: the writer's own position is 81, but the one given to the
  // terminal is held at 80.
  EXPECT_EQ(screen.frame().cursor_column, 80);
  screen.move_to(6, 1);
  EXPECT_EQ(screen.row_text(6).substr(0, 5), "row 6");
  EXPECT_EQ(screen.row_text(1).substr(0, 5), "row 1");
}

// The item fills row 24 and the ending then asks for a new row, so there is one scroll, not two:
// the As end on row 23 and row 1 shows what was row 2.
TEST(ScreenWriter, FullRowWithNewlineOnRow24ScrollsTheWindowOnly) {
  Screen screen = screen_with_numbered_rows();
  screen.set_attribute(colour(15, 1));
  screen.move_to(24, 1);
  screen.write_item(std::string(80, 'A'), newline);
  EXPECT_EQ(screen.row_text(1).substr(0, 5), "row 2");
  EXPECT_EQ(screen.row_text(23), std::string(80, 'A'));
  EXPECT_EQ(screen.row_text(24), std::string(80, ' '));
  // The row scrolled in takes the attribute set now, not the one its old cells had.
  EXPECT_EQ(screen.at(24, 1).attr, colour(15, 1));
  EXPECT_EQ(screen.row_text(25).substr(0, 6), "row 25");
  EXPECT_EQ(screen.cursor_row(), 24);
  EXPECT_EQ(screen.cursor_column(), 1);
}

// Row 25 is outside the window, so its text must stay while the cursor leaves it for row 24.
TEST(ScreenWriter, NewlineOnRow25ScrollsRows1To24AndStaysOnRow24) {
  Screen screen = screen_with_numbered_rows();
  screen.move_to(25, 10);
  screen.newline();
  EXPECT_EQ(screen.row_text(1).substr(0, 5), "row 2");
  EXPECT_EQ(screen.row_text(25).substr(0, 6), "row 25");
  EXPECT_EQ(screen.cursor_row(), 24);
  EXPECT_EQ(screen.cursor_column(), 1);
}

TEST(ScreenWriter, FitAndWrapCases) {
  struct Case {
    const char* name;
    int column;
    std::string text;
    int end_row, end_column;      // cursor afterwards
    int first_row, first_column;  // where the first character landed
  };
  // Each case starts on row 5 of a fresh screen. In the first, 10 characters do not fit in the 6
  // cells from column 75, so they take columns 1-10 of row 6 and leave the cursor at 11. The 90
  // characters start at column 1, so they fill row 5 and put the last 10 on row 6.
  const std::vector<Case> cases = {
      {"10 chars at 75 move to the next row", 75, std::string(10, 'x'), 6, 11, 6, 1},
      {"6 chars at 75 fill the row and wait", 75, std::string(6, 'x'), 5, 81, 5, 75},
      {"an exact fit stays on the row", 1, std::string(80, 'x'), 5, 81, 5, 1},
      {"an item longer than a row wraps from column 1", 1, std::string(90, 'x'), 6, 11, 5, 1},
      {"an empty item never moves", 81, "", 5, 81, 0, 0},
  };
  for (const Case& c : cases) {
    Screen screen;
    // Column 81 cannot be reached by a move, which takes 1-80, so the case goes to column 80 and
    // writes one character to make the wrap pending.
    screen.move_to(5, c.column == 81 ? 80 : c.column);
    if (c.column == 81) screen.write_chars("y");
    screen.write_item(c.text, stay);
    EXPECT_EQ(screen.cursor_row(), c.end_row) << c.name;
    EXPECT_EQ(screen.cursor_column(), c.end_column) << c.name;
    // A first row of 0 marks the case where no character is written, so there is no cell to look
    // at.
    if (c.first_row > 0) {
      EXPECT_EQ(screen.at(c.first_row, c.first_column).ch, 'x') << c.name;
    }
  }
}

// Six characters from column 75 end at column 80; the seventh must land at the start of row 6,
// leaving the cursor in column 2.
TEST(ScreenWriter, CharacterAfterAPendingWrapGoesToTheNextRow) {
  Screen screen;
  screen.move_to(5, 75);
  screen.write_item("ABCDEF", stay);
  screen.write_chars("G");
  EXPECT_EQ(screen.at(6, 1).ch, 'G');
  EXPECT_EQ(screen.cursor_column(), 2);
}

TEST(ScreenWriter, TabCases) {
  struct Case {
    int from_column, target, end_row, end_column, spaces_on_next_row;
  };
  const std::vector<Case> cases = {
      {30, 27, 6, 27, 26},  // past the target: new row, 26 spaces
      {27, 27, 5, 27, 0},   // already there: nothing written
      {1, 0, 5, 1, 0},      // n below 1 counts as 1
      {1, 107, 5, 27, 0},   // columns wrap modulo 80
  };
  for (const Case& c : cases) {
    Screen screen;
    // Row 6 is filled with dots through `put`, which leaves the cursor alone, so that spaces
    // written by the tab can be told from cells it never touched.
    for (int col = 1; col <= 80; ++col) screen.put(6, col, '.');
    screen.move_to(5, c.from_column);
    screen.tab_to(c.target);
    EXPECT_EQ(screen.cursor_row(), c.end_row) << "tab " << c.target << " from " << c.from_column;
    EXPECT_EQ(screen.cursor_column(), c.end_column) << "tab " << c.target;
    // The index of the first dot equals the number of spaces written before it: 26 after the tab
    // from 30 to 27, and 0 where the tab stayed on row 5.
    EXPECT_EQ(screen.row_text(6).find('.'), static_cast<std::size_t>(c.spaces_on_next_row));
  }
}

TEST(ScreenWriter, ClearTakesTheCurrentColoursEverywhere) {
  Screen screen;
  screen.set_attribute(colour(15, 1));
  screen.clear();
  // Looks at the first and last cell of each row, row 25 included, since clearing, unlike
  // scrolling, covers that row too.
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(screen.at(r, 1).attr, colour(15, 1));
    EXPECT_EQ(screen.at(r, 80).attr, colour(15, 1));
  }
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
}

TEST(ScreenWriter, AttributesFollowTheColourRule) {
  // Only three bits of the background count, so 15 and 7 both give 0x70.
  EXPECT_EQ(make_attribute(0, 15), make_attribute(0, 7));
  // 19 is 16 + 3: the low four bits give colour 3 and the 16 sets the blink bit, 0x80.
  EXPECT_EQ(make_attribute(19, 0), 0x83);
  EXPECT_EQ(make_attribute(15, 1), 0x1F);
  EXPECT_EQ(make_attribute(2, 0), 0x02);
}

// A deliberately plain model of the same rules: one character at a time, rows as strings.
class ReferenceScreen {
 public:
  ReferenceScreen() : rows_(25, std::string(80, ' ')) {}
  void move_to(int r, int c) { row_ = r, col_ = c; }
  void put_char(char ch) {
    if (col_ == 81) newline();
    rows_[row_ - 1][col_ - 1] = ch;
    ++col_;
  }
  void newline() {
    col_ = 1;
    if (row_ == 25) row_ = 24;
    if (row_ < 24) {
      ++row_;
      return;
    }
    rows_.erase(rows_.begin());
    // After the erase, the old row 25 is at index 23. Inserting the blank row there makes it row
    // 24 and pushes row 25 back to its place.
    rows_.insert(rows_.begin() + 23, std::string(80, ' '));
  }
  void item(const std::string& text, bool with_newline) {
    // `81 - col_` is the room left, 0 when a wrap is pending. The empty text is ruled out by name
    // here, while the writer gets the same result from its comparison alone.
    if (!text.empty() && static_cast<int>(text.size()) > 81 - col_ && col_ > 1) newline();
    for (char ch : text) put_char(ch);
    if (with_newline) newline();
  }
  void tab(int n) {
    const int target = (std::max(n, 1) - 1) % 80 + 1;
    if (col_ > target) newline();
    while (col_ < target) put_char(' ');
  }
  const std::string& row(int r) const { return rows_[r - 1]; }
  int row_ = 1, col_ = 1;

 private:
  std::vector<std::string> rows_;
};

// Runs the same moves, tabs and items on both models and compares the cursor and all 25 rows after
// each step, so the first step that differs is the one reported. Attributes are not compared, as
// the reference has none.
TEST(ScreenWriter, AgreesWithAPlainReferenceOverRandomWrites) {
  // A fixed seed gives the same sequence on each run, so a reported step number can be reproduced.
  std::mt19937 random(1991);
  Screen screen;
  ReferenceScreen reference;
  for (int step = 0; step < 5000; ++step) {
    const int action = static_cast<int>(random() % 10);
    if (action == 0) {
      const int r = 1 + static_cast<int>(random() % 25), c = 1 + static_cast<int>(random() % 80);
      screen.move_to(r, c);
      reference.move_to(r, c);
    } else if (action == 1) {
      // The range -5 to 94 takes in targets below 1 and targets past column 80 that wrap round.
      const int n = static_cast<int>(random() % 100) - 5;
      screen.tab_to(n);
      reference.tab(n);
    } else {
      // Lengths 0 to 94 cover the empty item, items that fit and items longer than a row. The
      // letter changes with the step, so text left by neighbouring steps can be told apart.
      const std::string text(random() % 95, static_cast<char>('A' + step % 26));
      const bool with_newline = random() % 3 == 0;
      screen.write_item(text, with_newline ? newline : stay);
      reference.item(text, with_newline);
    }
    ASSERT_EQ(screen.cursor_row(), reference.row_) << "step " << step;
    ASSERT_EQ(screen.cursor_column(), reference.col_) << "step " << step;
    for (int r = 1; r <= 25; ++r)
      ASSERT_EQ(screen.row_text(r), reference.row(r)) << "step " << step;
  }
}

}  // namespace
}  // namespace console
