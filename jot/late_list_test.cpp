// LATE LIST: which tasks are late, the 80-column lines under the heading, the scrolling of a long
// list, and the restart after the prompt.
#include <gtest/gtest.h>

#include "console/console.h"
#include "jot/jot_testing.h"

namespace jot {
namespace {

using console::testing::Session;
using testing::a_task;
using testing::blank_rows;
using testing::jot_colours;
using testing::menu_row_exit;
using testing::run_jot;
using testing::task_file_of;
using testing::TaskFixture;

constexpr std::string_view heading_rows = R"(
{g:### DATE     TASK                                                      CATEGORY}|
{g:-------------------------------------------------------------------------------}|
)";

TaskFixture with_marks(TaskFixture fixture, std::string delete_mark, std::string subtract_mark) {
  fixture.delete_mark = std::move(delete_mark);
  fixture.subtract_mark = std::move(subtract_mark);
  return fixture;
}

TEST(LateList, ListsTasksDueTodayOrEarlierInRecordOrder) {
  Session s;  // 03-05-1991: today's date number is 10305
  const std::string task_70 = std::string(58, 'L') + "ABCDEFGHIJKL";
  s.put_file("ZEM-TODO.FIL",
             task_file_of({a_task("JS", "ORDER PAPER", "030591", " 10305"),
                           a_task("AB", "DUE TOMORROW", "030691", " 10306"), TaskFixture{},
                           with_marks(a_task("ABCDEFGHIJ", task_70, "122590", " 1225"), "Y ", ""),
                           a_task("JS", "NO DUE NUMBER", "010190"),
                           with_marks(a_task("XY", "DONE", "010191", " 10101"), "", "Y "),
                           a_task("OLD", "DUE IN 1989", "010189", "-9899")}));
  const auto r = run_jot(s, {"L"});
  EXPECT_ROWS(
      r.screen, 1,
      std::string(heading_rows) +
          "{g:  1 03-05-91 ORDER PAPER                                                 ->JS   }|\n"
          "{g:  4 12-25-90 " +
          task_70.substr(0, 59) + " ->ABCDE}|\n" +
          "{g:  6 01-01-91 DONE                                                        ->XY   "
          "}|\n" +
          blank_rows(2) + "{g:[CR] FOR CALENDAR...}|\n" + blank_rows(17),
      jot_colours);
  EXPECT_EQ(r.screen.cursor_row(), 8);
  EXPECT_EQ(r.screen.cursor_column(), 21);
  EXPECT_EQ(r.screen.at(25, 1).attr, console::testing::colour(2, 0));
}

TEST(LateList, ALongListScrollsTheHeadingAwayWithoutAPause) {
  Session s;
  std::string tasks;
  for (int i = 1; i <= 30; ++i)
    tasks += a_task("JS", "TASK " + std::to_string(i), "010191", " 10101").bytes();
  s.put_file("ZEM-TODO.FIL", tasks);
  const auto r = run_jot(s, {"L"});
  EXPECT_ROWS(r.screen, 20, R"(
 29 01-01-91 TASK 29                                                     ->JS   |
 30 01-01-91 TASK 30                                                     ->JS   |
|
|
[CR] FOR CALENDAR...|
|
)");
  EXPECT_TRUE(r.row(1).starts_with(" 10 01-01-91 TASK 10 "));
}

TEST(LateList, NothingIsLateOnceTheClockYearIsPast1999) {
  Session s;
  s.set_date(2000, 1, 1);
  s.put_file("ZEM-TODO.FIL", task_file_of({a_task("JS", "OLD", "122590", " 1225"),
                                           a_task("JS", "NEW", "010100", "-89989")}));
  const auto r = run_jot(s, {"L"});
  EXPECT_ROWS(r.screen, 1, std::string(heading_rows) + blank_rows(2) + "[CR] FOR CALENDAR...|\n",
              jot_colours);
}

TEST(LateList, AnyAnswerRestartsTheScratchPad) {
  Session s;
  const std::string file = task_file_of({a_task("JS", "ORDER PAPER", "030591", " 10305")});
  s.put_file("ZEM-TODO.FIL", file);
  const auto r = run_jot(s, {"L", "ANYTHING\r"});
  EXPECT_ROWS(r.screen, 5, std::string(menu_row_exit) + blank_rows(19), jot_colours);
  EXPECT_BYTES(s.file("ZEM-TODO.FIL"), file);
}

}  // namespace
}  // namespace jot
