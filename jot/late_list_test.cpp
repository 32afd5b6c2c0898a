// LATE LIST: which tasks are late, the 80-column lines under the heading, the scrolling of a long
// list, and the restart after the prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/line_entry.h"
#include "jot/jot_testing.h"
#include "jot/task_list.h"

namespace jot {
namespace {

using console::testing::Session;
using testing::a_task;
using testing::jot_colours;
using testing::menu_row_exit;
using testing::menu_waiting;
using testing::run_jot;
using testing::task_file_of;
using testing::TaskFixture;

constexpr std::string_view heading_text =
    "### DATE     TASK                                                      CATEGORY";
// Rows 1 and 2, where the frame stood before: LATE LIST clears the whole screen, so its rows are
// counted from the top and not from row 5 as in the other functions.
constexpr std::string_view heading_rows = R"(
{g:### DATE     TASK                                                      CATEGORY}|
{g:-------------------------------------------------------------------------------}|
)";

// Sets both marks together. They serve here to show that a task marked for deletion or as
// completed is still listed when it is late.
TaskFixture with_marks(TaskFixture fixture, std::string delete_mark, std::string subtract_mark) {
  fixture.delete_mark = std::move(delete_mark);
  fixture.subtract_mark = std::move(subtract_mark);
  return fixture;
}

TEST(LateList, ListsTasksDueTodayOrEarlierInRecordOrder) {
  Session s;  // 03-05-1991: today's date number is 10305
  // 70 characters, of which the list shows 59: the 58 L and the A.
  const std::string task_70 = std::string(58, 'L') + "ABCDEFGHIJKL";
  // Records 1, 4 and 6 are late. Record 5 is left out although its stored number 10229 is below
  // 10305, because 29 February 1991 is not a real date; the blank record and the one without a
  // date fail in the same way.
  s.put_file("ZEM-TODO.FIL",
             task_file_of({a_task("JS", "ORDER PAPER", "030591", " 10305"),
                           a_task("AB", "DUE TOMORROW", "030691", " 10306"), TaskFixture{},
                           with_marks(a_task("ABCDEFGHIJ", task_70, "122590", " 1225"), "Y ", ""),
                           a_task("JS", "NOT A REAL DATE", "022991", " 10229"),
                           with_marks(a_task("XY", "DONE", "010191", " 10101"), "", "Y "),
                           a_task("JS", "NO DATE")}));
  const auto r = run_jot(s, {"L"});
  // Each line fills the row exactly: 3 columns for the number, 10 for the date with its spaces, 59
  // for the task, 3 for the arrow and 5 for the initials make 80. The next line still follows
  // without an empty row between.
  EXPECT_ROWS(
      r.screen, 1,
      std::string(heading_rows) +
          "{g:  1 03-05-91 ORDER PAPER                                                 ->JS   }|\n"
          "{g:  4 12-25-90 " +
          task_70.substr(0, 59) + " ->ABCDE}|\n" +
          "{g:  6 01-01-91 DONE                                                        ->XY   "
          "}|\n" +
          "|*2\n"
          "{g:[CR] FOR CALENDAR...}^|\n"
          "|*17\n",
      jot_colours);
  // An empty cell far below the list has the list's colours as well, since the menu goes back to
  // (2, 0) after drawing its highlight and before the screen is cleared.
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

// Only the lines that stay on the screen are drawn; the screen left at the prompt is the one that
// writing every late line would leave, heading, scrolling and cursor included, from an empty list
// to one far longer than the screen. Every third task is due tomorrow, so the record numbers jump.
TEST(LateList, TheScreenAtThePromptIsTheOneEveryLateLineWouldLeave) {
  auto task_number = [](int i) {
    return a_task("JS", "TASK " + std::to_string(i), i % 3 == 0 ? "030691" : "010191");
  };
  auto late_line = [](int i) {
    console::print_formatted("###", i);
    write_date("010191", " ", " ", console::print_text, console::stay);
    const std::string task = "TASK " + std::to_string(i);
    console::print_text(task + std::string(59 - task.size(), ' '));
    console::print_text(" ->");
    console::print_text("JS   ", console::newline);
  };
  for (const int late_tasks : {0, 1, 20, 21, 22, 23, 24, 25, 1500}) {
    SCOPED_TRACE(std::to_string(late_tasks) + " late tasks");
    Session s;
    std::string tasks;
    std::vector<int> late;
    for (int i = 1; static_cast<int>(late.size()) < late_tasks; ++i) {
      tasks += task_number(i).bytes();
      if (i % 3 != 0) late.push_back(i);
    }
    s.put_file("ZEM-TODO.FIL", tasks + task_number(3 * late_tasks + 3).bytes());
    const auto listed = run_jot(s, {"L"});
    const auto every_line = s.run("ZEMJOT",
                                  [&] {
                                    console::set_colour(2, 0);
                                    console::clear_screen();
                                    console::print_text(heading_text, console::newline);
                                    console::print_text(std::string(79, '-'), console::newline);
                                    for (int i : late) late_line(i);
                                    console::print_text("", console::newline);
                                    console::print_text("", console::newline);
                                    console::input_field("[CR] FOR CALENDAR...", console::newline);
                                  },
                                  {});
    const console::Frame& got = listed.screen.frame();
    const console::Frame& want = every_line.screen.frame();
    EXPECT_EQ(got.cells, want.cells) << console::testing::dump(listed.screen) << "\nwanted:\n"
                                     << console::testing::dump(every_line.screen);
    EXPECT_EQ(got.cursor_row, want.cursor_row);
    EXPECT_EQ(got.cursor_column, want.cursor_column);
  }
}

// Late is decided from the date field with the suite's two-digit year rule, so tasks stay late
// after 1999; the stored due number is left as it is and not consulted.
TEST(LateList, DatesAreReadWithTheTwoDigitYearRule) {
  struct Case {
    const char* name;
    console::Date today;
    std::string date;
    std::string due_number;
    bool late;
  } cases[] = {
      {"1991, due today", {1991, 3, 5}, "030591", " 10305", true},
      {"1991, due tomorrow", {1991, 3, 5}, "030691", " 10306", false},
      {"1991, month and day by numeric value", {1991, 3, 15}, "3 1591", " 31491", true},
      {"1991, a date of 1989", {1991, 3, 5}, "010189", "-9899", true},
      {"1991, no due number but a real date", {1991, 3, 5}, "010191", "", true},
      {"1991, 31 April", {1991, 5, 1}, "043191", " 10431", false},
      {"1991, 29 February of 1991", {1991, 3, 5}, "022991", " 10229", false},
      {"1991, letters", {1991, 3, 5}, "ABCDEF", "", false},
      {"1991, five characters", {1991, 3, 5}, "03059", "", false},
      {"2000, due today", {2000, 1, 1}, "010100", "-89989", true},
      {"2000, a task of 1990", {2000, 1, 1}, "122590", " 1225", true},
      {"2026, due yesterday", {2026, 12, 25}, "122426", "-73777", true},
      {"2026, due tomorrow", {2026, 12, 25}, "122626", "-73773", false},
      {"2026, 76 is 1976", {2026, 12, 25}, "010176", "-139899", true},
      {"2026, 75 is 2075", {2026, 12, 25}, "010175", "-149899", false},
      {"2026, 29 February 2000", {2026, 12, 25}, "022900", "-899771", true},
      {"2026, 25 December 2075", {2026, 12, 25}, "122575", "", false},
      {"2026, 28 December 2025 from New Year's Day", {2026, 1, 1}, "122825", "", true},
      {"2026, 31 December 2025 from New Year's Day", {2026, 1, 1}, "123125", "", true},
      {"2050, 99 is 2099", {2050, 1, 1}, "010199", "", false},
      {"2050, 00 is 2000", {2050, 1, 1}, "123100", "", true},
      {"1991, month 13", {1991, 3, 5}, "130190", "", false},
      {"1991, month 00", {1991, 3, 5}, "000190", "", false},
      {"1991, day 00", {1991, 3, 5}, "010090", "", false},
  };
  for (const Case& c : cases) {
    Session s;
    s.set_date(c.today.year, c.today.month, c.today.day);
    s.put_file("ZEM-TODO.FIL", task_file_of({a_task("JS", "THE TASK", c.date, c.due_number)}));
    const auto r = run_jot(s, {"L"});
    EXPECT_EQ(r.row(3).find("THE TASK") != std::string::npos, c.late) << c.name;
  }
}

TEST(LateList, AnyAnswerRestartsTheScratchPad) {
  Session s;
  const std::string file = task_file_of({a_task("JS", "ORDER PAPER", "030591", " 10305")});
  s.put_file("ZEM-TODO.FIL", file);
  // The typed text is dropped, and any answer ends in a restart. The file is closed and opened
  // again on the way but only read, so its bytes must come out unchanged.
  const auto r = run_jot(s, {"L", "ANYTHING\r"});
  EXPECT_ROWS(r.screen, 5, menu_waiting, jot_colours);
  EXPECT_BYTES(s.file("ZEM-TODO.FIL"), file);
}

}  // namespace
}  // namespace jot
