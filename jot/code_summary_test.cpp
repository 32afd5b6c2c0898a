// The code summary reached by CODES: the heading, one entry per distinct initials value in the
// order of first appearance, the 500-entry limit, the total and the restart.
#include <gtest/gtest.h>

#include <cstdio>

#include "console/console.h"
#include "desk_files/task_file.h"
#include "jot/jot_testing.h"

namespace jot {
namespace {

using console::testing::Session;
using testing::a_task;
using testing::frame_rows;
using testing::jot_colours;
using testing::menu_row_exit;
using testing::run_jot;
using testing::task_file_of;
using testing::TaskFixture;

// The three heading blocks start at columns 1, 27 and 54, and the last is 27 characters wide, so
// the row ends exactly at column 80.
const std::string heading_row =
    "{f:CODE        NUMBER        CODE        NUMBER         CODE          NUMBER       }|";

TEST(CodeSummary, EmptyFileShowsHeadingTwoEmptyRowsAndTotalZero) {
  Session s;
  const auto r = run_jot(s, {"D", "CODES\r"});
  EXPECT_ROWS(r.screen, 1, heading_row + R"(
|
|
{c:TOTAL RECORDS= 0                 [CR] TO CONTINUE...}^|
|*21
)",
              jot_colours);
  // The bottom right cell shows that colour 0 on 0 was set before the screen was cleared.
  EXPECT_EQ(r.screen.at(25, 80).attr, console::testing::colour(0, 0));
}

// Codes are compared byte for byte, so AB, ABC and ab stay apart. The blank record shares a code
// with the task without initials, while five blanks before XY make a separate code that is also
// shown as {EMPTY}: 2+2+1+2+1 gives 8.
TEST(CodeSummary, CountsEveryRecordByItsExactInitialsInOrderOfAppearance) {
  Session s;
  const std::string file = task_file_of({
      a_task("AB", "ONE"),
      a_task("ABC", "TWO"),
      a_task("ab", "THREE"),
      TaskFixture{},
      a_task("AB", "FOUR"),
      a_task("", "NO INITIALS"),
      a_task("     XY", "FIVE BLANKS FIRST"),
      a_task("ABC", "SIX"),
  });
  s.put_file("ZEM-TODO.FIL", file);
  const auto r = run_jot(s, {"D", "CODES\r"});
  EXPECT_ROWS(r.screen, 1, heading_row + R"(
{c:AB          2 TIMES       ABC         2 TIMES        ab            1 TIME}|
{EMPTY}{c:     2 TIMES       }{EMPTY}{c:     1 TIME         }|
|
{c:TOTAL RECORDS= 8                 [CR] TO CONTINUE...}|
|*20
)",
              jot_colours);
  EXPECT_BYTES(s.file("ZEM-TODO.FIL"), file);
}

// C501 finds the table full and is not counted, so the 502 records give a total of 500 + 1 = 501.
TEST(CodeSummary, CodesBeyondFiveHundredAreLeftOutOfTableAndTotal) {
  Session s;
  std::string file;
  char code[8];
  for (int i = 1; i <= 501; ++i) {
    std::snprintf(code, sizeof code, "C%03d", i);
    file += a_task(code, "TASK").bytes();
  }
  // A known code is looked up before the room in the table is checked, so this repeat still
  // counts.
  file += a_task("C001", "AGAIN").bytes();
  s.put_file("ZEM-TODO.FIL", file);
  const auto r = run_jot(s, {"D", "CODES\r"});
  // 500 entries take 167 rows and scroll the heading away; the last row holds two entries, as 500
  // = 3 * 166 + 2.
  EXPECT_ROWS(r.screen, 20, R"(
{c:C493        1 TIME        C494        1 TIME         C495          1 TIME}|
{c:C496        1 TIME        C497        1 TIME         C498          1 TIME}|
{c:C499        1 TIME        C500        1 TIME         }|
|
{c:TOTAL RECORDS= 501                 [CR] TO CONTINUE...}|
|
)",
              jot_colours);
}

TEST(CodeSummary, EnterRestartsTheScratchPad) {
  Session s;
  s.put_file("ZEM-TODO.FIL", a_task("AB", "ONE").bytes());
  // The text typed at the closing prompt is ignored: whatever it is, the summary returns the
  // restart.
  const auto r = run_jot(s, {"D", "CODES\r", "ANYTHING\r"});
  EXPECT_ROWS(r.screen, 1, std::string(frame_rows) + std::string(menu_row_exit) + "|*20\n",
              jot_colours);
}

TEST(CodeSummary, CodesAtThePrintMenusPromptLeadsToTheSummaryToo) {
  Session s;
  s.put_file("ZEM-TODO.FIL", a_task("AB", "ONE").bytes());
  Next next = Next::menu;
  const auto r = s.run("ZEMJOT",
                       [&] {
                         desk::open_task_file();
                         Jot jot;
                         jot.menu_position = print_position;
                         next = run_print_menu(jot);
                       },
                       {"1\r", "CODES\r", "\r"});
  EXPECT_ROWS(r.screen, 1, heading_row + R"(
{c:AB          1 TIME        }|
|
{c:TOTAL RECORDS= 1                 [CR] TO CONTINUE...}|
)",
              jot_colours);
  EXPECT_EQ(next, Next::restart);
}

}  // namespace
}  // namespace jot
