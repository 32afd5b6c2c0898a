// The calendar screen: frame and month grid, today's mark, paging across years and leap years,
// and the hand-off to the two programs.
#include "zem/calendar.h"

#include <gtest/gtest.h>

#include "console/keys.h"
#include "console/testing/session.h"

namespace zem {
namespace {

using console::testing::colour;
using console::testing::Keys;
using console::testing::Legend;
using console::testing::RunResult;
using console::testing::Session;

const Legend legend{{'w', colour(15, 1)}, {'t', colour(15, 4)}};
const std::string esc(1, console::key::esc);

RunResult run_calendar(int year, int month, int day, const Keys& keys) {
  Session session;
  session.set_date(year, month, day);
  return session.run("ZEM", run, keys);
}

int cells_in_colour(const RunResult& result, std::uint8_t attribute) {
  int count = 0;
  for (int row = 1; row <= console::Screen::rows; ++row) {
    for (int column = 1; column <= console::Screen::columns; ++column) {
      count += result.screen.at(row, column).attr == attribute ? 1 : 0;
    }
  }
  return count;
}

TEST(Calendar, ShowsTheMonthOfTodayInTheFrameWithTodayMarked) {
  RunResult result = run_calendar(1991, 3, 5, {});
  EXPECT_TRUE(result.script_ended);
  EXPECT_ROWS(result.screen, 1, R"(
{w:╔══════════════════════════════════════════════════════════════════════════════╗}|
{w:║                                                                              ║}|
║                              ZEM DESK CALENDAR                               ║|
║                                                                              ║|
║                                                                              ║|
║                                  MARCH 1991                                  ║|
║                                                                              ║|
║                   SUN   MON   TUE   WED   THU   FRI   SAT                    ║|
║                  ──────────────────────────────────────────                  ║|
║                                                   1     2                    ║|
║                                                                              ║|
{w:║                     3     4   }{t:  5 }{w:    6     7     8     9                    ║}|
║                                                                              ║|
║                    10    11    12    13    14    15    16                    ║|
║                                                                              ║|
║                    17    18    19    20    21    22    23                    ║|
║                                                                              ║|
║                    24    25    26    27    28    29    30                    ║|
║                                                                              ║|
║                    31                                                        ║|
║                                                                              ║|
║                             TODAY IS 03-05-1991                              ║|
║                                                                              ║|
║    [J] SCRATCH PAD   [A] ADDRESS BOOK   [PGUP]/[PGDN] MONTH   [ESC] QUIT     ║|
{w:╚══════════════════════════════════════════════════════════════════════════════╝}|
)",
              legend);
  EXPECT_EQ(cells_in_colour(result, colour(15, 4)), 4);
}

TEST(Calendar, PagesThroughTheMonthsAcrossYearBoundaries) {
  struct Case {
    const char* name;
    int year, month, day;
    Keys keys;
    const char* month_and_first_week;
  };
  const Case cases[] = {
      {"next month", 1991, 3, 5, {std::string(console::key::page_down)}, R"(
║                                  APRIL 1991                                  ║|
║                                                                              ║|
║                   SUN   MON   TUE   WED   THU   FRI   SAT                    ║|
║                  ──────────────────────────────────────────                  ║|
║                           1     2     3     4     5     6                    ║|
)"},
      {"previous month into the last year", 1991, 1, 15, {std::string(console::key::page_up)}, R"(
║                                DECEMBER 1990                                 ║|
║                                                                              ║|
║                   SUN   MON   TUE   WED   THU   FRI   SAT                    ║|
║                  ──────────────────────────────────────────                  ║|
║                                                         1                    ║|
)"},
      {"next month into the next year",
       1991,
       12,
       31,
       {std::string(console::key::page_down)},
       R"(
║                                 JANUARY 1992                                 ║|
║                                                                              ║|
║                   SUN   MON   TUE   WED   THU   FRI   SAT                    ║|
║                  ──────────────────────────────────────────                  ║|
║                                       1     2     3     4                    ║|
)"},
      {"a year back by twelve pages", 1991, 3, 5, Keys(12, std::string(console::key::page_up)),
       R"(
║                                  MARCH 1990                                  ║|
║                                                                              ║|
║                   SUN   MON   TUE   WED   THU   FRI   SAT                    ║|
║                  ──────────────────────────────────────────                  ║|
║                                             1     2     3                    ║|
)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult result = run_calendar(c.year, c.month, c.day, c.keys);
    EXPECT_ROWS(result.screen, 6, c.month_and_first_week);
  }
}

TEST(Calendar, MarksTodayOnlyInItsOwnMonth) {
  const std::string page_down(console::key::page_down), page_up(console::key::page_up);
  EXPECT_EQ(cells_in_colour(run_calendar(1991, 3, 5, {page_down}), colour(15, 4)), 0);
  RunResult back = run_calendar(1991, 3, 5, {page_down, page_up});
  EXPECT_EQ(cells_in_colour(back, colour(15, 4)), 4);
  EXPECT_EQ(back.row(12).substr(32, 4), "  5 ");
  // The same day number in the same month of another year is not today.
  EXPECT_EQ(cells_in_colour(run_calendar(1991, 3, 5, Keys(12, page_down)), colour(15, 4)), 0);
}

TEST(Calendar, FebruaryHas29DaysInLeapYearsOnly) {
  struct Case {
    int year;
    bool leap;
  } const cases[] = {{1991, false}, {1992, true}, {1900, false}, {2000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    RunResult result = run_calendar(c.year, 2, 1, {});
    std::string grid;
    for (int row = 10; row <= 20; ++row) grid += result.row(row);
    EXPECT_NE(grid.find(" 28 "), std::string::npos);
    EXPECT_EQ(grid.find(" 29 ") != std::string::npos, c.leap);
    EXPECT_EQ(grid.find(" 30 "), std::string::npos);
  }
  EXPECT_ROWS(run_calendar(1992, 2, 10, {}).screen, 6, R"(
║                                FEBRUARY 1992                                 ║|
║                                                                              ║|
║                   SUN   MON   TUE   WED   THU   FRI   SAT                    ║|
║                  ──────────────────────────────────────────                  ║|
║                                                         1                    ║|
║                                                                              ║|
║                     2     3     4     5     6     7     8                    ║|
║                                                                              ║|
║                     9   {t: 10 }   11    12    13    14    15                    ║|
║                                                                              ║|
║                    16    17    18    19    20    21    22                    ║|
║                                                                              ║|
║                    23    24    25    26    27    28    29                    ║|
║                                                                              ║|
║                                                                              ║|
)",
              legend);
}

TEST(Calendar, LettersStartTheProgramsBesideIt) {
  struct Case {
    const char* key;
    const char* program;
  } const cases[] = {{"J", "zemjot"}, {"j", "zemjot"}, {"A", "zemadrs"}, {"a", "zemadrs"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    RunResult result = run_calendar(1991, 3, 5, {c.key});
    EXPECT_TRUE(result.handed_over);
    EXPECT_EQ(std::filesystem::path(result.handed_to).filename(), c.program);
    EXPECT_EQ(std::filesystem::path(result.handed_to).parent_path().filename(), "bin");
    EXPECT_EQ(result.status, 0);
  }
}

TEST(Calendar, AMissingProgramEndsWithFileNotFound) {
  Session session;
  session.remove_program("zemjot");
  RunResult result = session.run("ZEM", run, {"J"});
  EXPECT_FALSE(result.handed_over);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.error_line.rfind("File not found in module ZEM      at address ", 0), 0u)
      << result.error_line;
}

TEST(Calendar, EscEndsTheProgramAndOtherKeysDoNothing) {
  RunResult result = run_calendar(1991, 3, 5, {"x", std::string(console::key::f1), "\r", esc, "J"});
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(result.handed_over);
  EXPECT_FALSE(result.script_ended);
  EXPECT_EQ(result.row(6).substr(35, 10), "MARCH 1991");
}

}  // namespace
}  // namespace zem
