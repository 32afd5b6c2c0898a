// The month screen: the grid with its kind marks and legend, the agenda of the day under the
// cursor, the cursor keys and the date prompt, the other programs' files read without changing or
// creating them, the locks, and the hand-off to the two programs.
#include "zem/calendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "console/dates.h"
#include "console/keys.h"
#include "console/testing/session.h"
#include "desk_files/desk_testing.h"
#include "zem/held_year.h"
#include "zem/zem_testing.h"

namespace zem {
namespace {

using console::testing::colour;
using console::testing::Keys;
using console::testing::RunResult;
using console::testing::Session;
using desk::testing::a_task;
using desk::testing::task_file_of;
using testing::calendar_colours;
using testing::event;
using testing::person;
using testing::run_calendar;

// Runs the calendar against a scripted list of keys and checks what it leaves on the screen, in
// the files and in its exit result. A test makes a Session, puts data files and perhaps a date
// into it, and passes the keys to run_calendar, whose RunResult holds the last screen, the number
// of bells, the error line and the hand-off. Files and date have to be in place before the run
// they are meant for. The session outlives a run, so a second run in one test starts the program
// afresh on the files the first one left. Where no date is set, today is Tuesday 03-05-1991.
const std::string esc(1, console::key::esc);
const std::string left(console::key::left), right(console::key::right), up(console::key::up),
    down(console::key::down), page_up(console::key::page_up), page_down(console::key::page_down),
    home(console::key::home);

// A desk on 03-05-1991: a late task on the 4th, a completed one on the 5th, a task and a birthday
// on the 12th, two appointments today (the day note first in the agenda although stored second).
void put_desk(const Session& s) {
  desk::testing::TaskFixture completed = a_task("XY", "DONE ALREADY", "030591");
  completed.subtract_mark = "Y";
  s.put_file("ZEM-TODO.FIL",
             task_file_of({a_task("JS", "ORDER PAPER", "030491"), completed,
                           a_task("KH", "BUDGET", "031291"), a_task("ZZ", "NOT A DATE", "023091"),
                           desk::testing::TaskFixture{}}));
  s.put_file("ZEMADRS.FIL", person("JOHN", "SMITH", "031260") + person("", "", "031591") +
                                person("ANNA", "WEBER", "13xx91"));
  s.put_file("ZEMEVT91.FIL", event("03051230LUNCH WITH KH") + event("0305    BANK HOLIDAY") +
                                 event("04011000APRIL FOOL") + event("13451200DAMAGED"));
}

TEST(MonthScreen, ShowsTheMarksTheLegendAndTheAgendaOfToday) {
  Session s;
  put_desk(s);
  // With no keys the script runs out while the program waits for its first one, so the screen is
  // the one drawn at the start and script_ended is true.
  const RunResult r = run_calendar(s, {});
  EXPECT_TRUE(r.script_ended);
  // In the expected picture {x:...} gives the colour of the cells inside it and takes no columns
  // itself, which is why the tagged rows look too long. A day takes six columns: three for the
  // number, then one each for appointment, task and birthday. Tuesday starts at column 15, so the
  // 12th has its number in 15 to 17, an empty 18, the task mark in 19 and the heart in 20.
  EXPECT_ROWS(r.screen, 1, R"(
╔══════════════════════════════════════════════════════════════════════════════╗|
║                                                                              ║|
║                              ZEM DESK CALENDAR                               ║|
║                                                                              ║|
║                 MARCH 1991                 TUESDAY 03-05-1991                ║|
║                                            ───────────────────────────────── ║|
║  SUN   MON   TUE   WED   THU   FRI   SAT   {a:NOTE  BANK HOLIDAY}                ║|
║ ────────────────────────────────────────── {a:12:30 LUNCH WITH KH}               ║|
║                                 1     2                                      ║|
║                                                                              ║|
║   3     4 {l:!} {c:  5}{a:♦}    6     7     8     9                                      ║|
║                                                                              ║|
║  10    11    12 {t:√}{b:♥} 13    14    15    16                                      ║|
║                                                                              ║|
║  17    18    19    20    21    22    23                                      ║|
║                                                                              ║|
║  24    25    26    27    28    29    30                                      ║|
║                                                                              ║|
║  31                                                                          ║|
║                                                                              ║|
║           {a:♦} APPOINTMENT    {t:√} TASK DUE    {l:!} LATE TASK    {b:♥} BIRTHDAY           ║|
║                             TODAY IS 03-05-1991                              ║|
║[ENTER] DAY  [P] PRINT  [F1] HELP  [J] SCRATCH PAD  [A] ADDRESSES  [ESC] QUIT ║|
║  [<-][->] DAY  [UP][DOWN] WEEK  [PGUP][PGDN] MONTH  [HOME] TODAY  [G] GO TO  ║|
╚══════════════════════════════════════════════════════════════════════════════╝|
)",
              calendar_colours);
}

TEST(MonthScreen, TheCursorIsBlackOnWhiteAndTodayStaysRed) {
  Session s;
  // Row 11 is the week of 3 to 9 March. The three cells read are the number's columns, blanks
  // included, since the colour has to fill all of them: 15 for the 5th, 21 for the 6th and 27 for
  // the 7th.
  const auto attributes = [](const RunResult& r, int column) {
    return std::vector<std::uint8_t>{r.screen.at(11, column).attr, r.screen.at(11, column + 1).attr,
                                     r.screen.at(11, column + 2).attr};
  };
  using Cells = std::vector<std::uint8_t>;
  const RunResult on_today = run_calendar(s, {});
  // Today under the cursor is red on white, so both facts stay visible. Once the cursor moves
  // right, the 5th turns white on red, the 6th takes black on white, and the 7th shows the plain
  // white on blue.
  EXPECT_EQ(attributes(on_today, 15), Cells(3, colour(4, 7)));
  const RunResult moved = run_calendar(s, {right});
  EXPECT_EQ(attributes(moved, 15), Cells(3, colour(15, 4)));
  EXPECT_EQ(attributes(moved, 21), Cells(3, colour(0, 7)));
  EXPECT_EQ(attributes(moved, 27), Cells(3, colour(15, 1)));
}

// The agenda heading on row 5 names the day under the cursor.
std::string cursor_day(const RunResult& r) {
  // Offset 45 is screen column 46, where the agenda begins. Eighteen characters just hold "TUESDAY
  // 03-05-1991"; a longer weekday loses the end of its year and a shorter one brings a trailing
  // blank, so expected values must be cut or padded the same way.
  return r.row(5).substr(45, 18);
}

TEST(MonthScreen, CursorKeysMoveByDayWeekAndMonth) {
  // Paging keeps the day number unless the new month is too short, and then takes its last day: 31
  // January 1991 goes to 28 February, and 31 March 1992 back to 29 February. At either end of the
  // calendar a move that would leave the years 1 to 9999 is dropped whole, so a week down from
  // 12-31-9999 does not stop at some nearer day.
  struct Case {
    const char* name;
    int year, month, day;
    Keys keys;
    // The weekday also guards the year where the cut hides its last digit: 27 December is a
    // Thursday in 1990 but a Friday in 1991.
    const char* expected;
  } const cases[] = {
      {"right", 1991, 3, 5, {right}, "WEDNESDAY 03-06-19"},
      {"left over the month's start", 1991, 3, 1, {left}, "THURSDAY 02-28-199"},
      {"down a week", 1991, 3, 5, {down}, "TUESDAY 03-12-1991"},
      {"up a week into the last year", 1991, 1, 3, {up}, "THURSDAY 12-27-199"},
      {"page down keeps the day", 1991, 3, 5, {page_down}, "FRIDAY 04-05-1991 "},
      {"page down from the 31st ends the shorter month",
       1991,
       1,
       31,
       {page_down},
       "THURSDAY 02-28-199"},
      {"page up in a leap year", 1992, 3, 31, {page_up}, "SATURDAY 02-29-199"},
      {"home goes back to today", 1991, 3, 5, {page_down, down, right, home}, "TUESDAY 03-05-1991"},
      {"no moving before the year 1", 1, 1, 1, {left, up, page_up}, "MONDAY 01-01-0001 "},
      {"no moving past the year 9999",
       9999,
       12,
       31,
       {right, down, page_down},
       "FRIDAY 12-31-9999 "},
  };
  for (const Case& c : cases) {
    Session s;
    s.set_date(c.year, c.month, c.day);
    EXPECT_EQ(cursor_day(run_calendar(s, c.keys)), c.expected) << c.name;
  }
  Session s;
  s.set_date(9999, 12, 31);
  // Each refused move rings once, so three keys give three bells.
  EXPECT_EQ(run_calendar(s, {right, down, page_down}).beeps, 3);
}

TEST(MonthScreen, GAsksForADateUntilItIsReal) {
  Session s;
  const RunResult r =
      run_calendar(s, {"G", "02301991\r", "1225199\r", "12,25,1999\r", " 12251999\r"});
  EXPECT_EQ(r.beeps, 3);
  EXPECT_TRUE(r.row(25).starts_with("\xC8\xCD\xCD")) << "the frame never scrolls";
  EXPECT_EQ(cursor_day(r), "SATURDAY 12-25-199");
  EXPECT_EQ(r.row(5).substr(16, 13), "DECEMBER 1999");

  const RunResult asked = run_calendar(s, {"g", "1301"});
  EXPECT_EQ(asked.row(22).substr(24, 27), "GO TO DATE [MMDDYYYY]: 1301");
  EXPECT_EQ(cursor_day(run_calendar(s, {"G", "\r"})), "TUESDAY 03-05-1991") << "Enter keeps";
  const RunResult cancelled = run_calendar(s, {right, "G", "1225", esc});
  EXPECT_EQ(cursor_day(cancelled), "WEDNESDAY 03-06-19") << "Esc keeps";
  EXPECT_EQ(cancelled.row(22).substr(30, 19), "TODAY IS 03-05-1991") << "back on the month";
}

TEST(MonthScreen, TheCalendarsYearsAreTheHundredThatTwoDigitsName) {
  for (const int clock_year : {1991, 2026}) {
    const Date today{clock_year, 3, 5};
    int years = 0;
    for (int year = clock_year - 200; year <= clock_year + 200; ++year) {
      years += is_calendar_year(today, year) ? 1 : 0;
    }
    EXPECT_EQ(years, 100) << clock_year;
    for (int digits = 0; digits < 100; ++digits) {
      EXPECT_TRUE(is_calendar_year(today, console::full_year(digits, clock_year)))
          << clock_year << " " << digits;
    }
  }
}

TEST(MonthScreen, OnlyTheHundredYearsOfTheTwoDigitRuleAreShown) {
  struct Case {
    const char* name;
    Keys keys;
    const char* expected;
    int beeps;
  } const cases[] = {
      {"G to the first year", {"G", "01011976\r"}, "THURSDAY 01-01-1976", 0},
      {"G to the last year", {"G", "12312075\r"}, "TUESDAY 12-31-2075 ", 0},
      {"G to 1950, whose file is 2050's", {"G", "01011950\r", esc}, "THURSDAY 03-05-2026", 1},
      {"G before the first asks again", {"G", "12311975\r", esc}, "THURSDAY 03-05-2026", 1},
      {"G after the last asks again", {"G", "01012076\r", "01011980\r"}, "TUESDAY 01-01-1980 ", 1},
      {"no moving before the first",
       {"G", "01011976\r", left, up, page_up},
       "THURSDAY 01-01-1976",
       3},
      {"no moving after the last",
       {"G", "12312075\r", right, down, page_down},
       "TUESDAY 12-31-2075 ",
       3},
  };
  for (const Case& c : cases) {
    Session s;
    s.set_date(2026, 3, 5);
    s.put_file("ZEMEVT50.FIL", event("01011000IN 2050"));
    const RunResult r = run_calendar(s, c.keys);
    EXPECT_EQ(r.row(5).substr(45, 19), c.expected) << c.name;
    EXPECT_EQ(r.beeps, c.beeps) << c.name;
    EXPECT_EQ(r.row(7).find("IN 2050"), std::string::npos) << c.name;
  }
}

TEST(MonthScreen, TheAgendaEndsWithTheNumberOfEntriesThatDoNotFit) {
  Session s;
  std::string events;
  // Adding i to 1000 gives the times 10:00 to 10:15, which stay real times because i never reaches
  // 60.
  for (int i = 0; i < 16; ++i) events += event("0305" + std::to_string(1000 + i) + "MEETING");
  s.put_file("ZEMEVT91.FIL", events);
  // The birthday is the seventeenth entry, so the count of the rest must cover more than
  // appointments.
  s.put_file("ZEMADRS.FIL", person("JOHN", "SMITH", "030560"));
  const RunResult r = run_calendar(s, {});
  // The agenda has the 14 rows 7 to 20. When the entries do not fit, the last row goes to the
  // count: 13 appointments fill rows 7 to 19, ending with 10:12, and 17 - 13 leaves "+4 MORE".
  EXPECT_EQ(r.row(19).substr(45, 19), "10:12 MEETING      ");
  EXPECT_EQ(r.row(20).substr(45, 12), "+4 MORE     ");
}

TEST(MonthScreen, TheAgendaShowsTasksWithInitialsAndBirthdaysWithTheAgeReached) {
  Session s;
  s.set_date(2026, 12, 25);
  // The due date's year counts, unlike a birthday's: the third task falls on the same day and
  // month but must stay out of the agenda of 2026.
  s.put_file("ZEM-TODO.FIL", task_file_of({a_task("JS", "ORDER PAPER", "122526"),
                                           a_task("", "NO INITIALS", "122526"),
                                           a_task("MK", "NEXT YEAR'S", "122527")}));
  // Two-digit years of birth fall in two centuries: 80 is read as 1980, while 50 is read as 2050.
  // The year 00 is the leap year 2000, which gives the last person a real 29 February.
  s.put_file("ZEMADRS.FIL", person("ANNA", "WEBER", "122580") + person("BABY", "NEW", "122526") +
                                person("OLD", "TIMER", "122550") + person("LEAP", "DAY", "022900"));
  const RunResult r = run_calendar(s, {});
  // The agenda text is 33 columns wide. On a blank row find_last_not_of returns npos, and npos + 1
  // wraps to 0, so the erase empties the string and the result compares equal to "".
  const auto agenda = [](const RunResult& result, int row) {
    std::string text = result.row(row).substr(45, 33);
    return text.erase(text.find_last_not_of(' ') + 1);
  };
  // A task due today already carries the "!" of a late one. The initials and their colon go
  // together, so a task without initials starts straight with its text.
  EXPECT_EQ(agenda(r, 7), "! JS: ORDER PAPER");
  EXPECT_EQ(agenda(r, 8), "! NO INITIALS");
  // The byte 03 is the heart of the PC character set. The age is the year shown less the year of
  // birth, 2026 - 1980 = 46.
  EXPECT_EQ(agenda(r, 9), "\x03 ANNA WEBER, 46");
  EXPECT_EQ(agenda(r, 10), "\x03 BABY NEW") << "no age in the year of birth";
  EXPECT_EQ(agenda(r, 11), "\x03 OLD TIMER") << "50 is 2050: no age";
  EXPECT_EQ(agenda(r, 12), "");
  // Column 46 holds the mark, the first character of the entry, and its colour tells the kind:
  // light red for late, light magenta for a birthday.
  EXPECT_EQ(r.screen.at(7, 46).attr, colour(12, 1));
  EXPECT_EQ(r.screen.at(9, 46).attr, colour(13, 1));
  // A year on, the task of that year is due and not yet late; 29 February falls on the 28th.
  const RunResult next = run_calendar(s, {"G", "12252027\r"});
  EXPECT_EQ(agenda(next, 7), "\xFB MK: NEXT YEAR'S");
  EXPECT_EQ(next.screen.at(7, 46).attr, colour(10, 1));
  EXPECT_EQ(agenda(next, 8), "\x03 ANNA WEBER, 47");
  EXPECT_EQ(agenda(next, 9), "\x03 BABY NEW, 1");
  EXPECT_EQ(agenda(next, 10), "\x03 OLD TIMER");
  // In 2027, which has no 29 February, the age is still counted from 2000, giving 27.
  EXPECT_EQ(agenda(run_calendar(s, {"G", "02282027\r"}), 7), "\x03 LEAP DAY, 27");
}

TEST(MonthScreen, PagingAcrossYearsReadsEachYearsFileAndCreatesNone) {
  Session s;
  s.put_file("ZEMEVT92.FIL", event("01011000NEW YEAR'S CALL"));
  // Today is in 1991, so the step right from 31 December crosses into a year whose file has not
  // been needed before.
  const RunResult r = run_calendar(s, {"G", "12311991\r", right});
  EXPECT_EQ(r.row(7).substr(45, 22), "10:00 NEW YEAR'S CALL ");
  // From 31 December the keys go to 1 January 1992 and back, then to 31 January and back by whole
  // months. An entry of 1992 left in the agenda would show on row 7.
  const RunResult back = run_calendar(s, {"G", "12311991\r", right, left, page_down, page_up});
  EXPECT_EQ(back.row(7).substr(45, 10), "          ");
  // The empty braces become a default directory_iterator, which is the end iterator, so the
  // distance is the number of directory entries. Looking at 1991 must not have made a file for it.
  const auto files = std::distance(std::filesystem::directory_iterator(s.dir()), {});
  EXPECT_EQ(files, 1) << "only ZEMEVT92.FIL";
}

TEST(MonthScreen, TheOtherProgramsFilesAreReadAndLeftAsTheyAre) {
  Session s;
  put_desk(s);
  const std::string tasks = s.file("ZEM-TODO.FIL");
  const std::string people = s.file("ZEMADRS.FIL");
  const std::string events = s.file("ZEMEVT91.FIL");
  // The keys visit another month, open and close today's day page, and open and close the help,
  // all without adding, editing or deleting an appointment.
  run_calendar(s, {right, down, page_down, home, "\r", esc, "?", "x"});
  EXPECT_BYTES(s.file("ZEM-TODO.FIL"), tasks);
  EXPECT_BYTES(s.file("ZEMADRS.FIL"), people);
  EXPECT_BYTES(s.file("ZEMEVT91.FIL"), events);
  EXPECT_FALSE(s.has_file("ZEMSORT.FIL"));
  EXPECT_FALSE(s.has_file("ZEMCOMMT.FIL"));
}

TEST(MonthScreen, FilesHeldByAWriterArePermissionDeniedAndReadersShare) {
  struct Case {
    const char* file;
    bool writer;
    bool denied;
  } const cases[] = {
      {"ZEMEVT91.FIL", true, true},  // the scratch pad or a second calendar
      {"ZEMEVT91.FIL", false, true},  {"ZEM-TODO.FIL", true, true},  {"ZEMADRS.FIL", true, true},
      {"ZEM-TODO.FIL", false, false}, {"ZEMADRS.FIL", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.writer ? " held by a writer" : " held by a reader"));
    Session s;
    put_desk(s);
    const std::string before = s.file(c.file);
    testing::HeldLock lock(s.dir() / c.file, c.writer);
    const RunResult r = run_calendar(s, {"\r", "N", "1200\r", "LUNCH\r"});
    EXPECT_EQ(r.error_line.starts_with("Permission denied in module ZEM "), c.denied)
        << r.error_line;
    if (c.denied) {
      EXPECT_BYTES(s.file(c.file), before);
    }
  }
}

TEST(MonthScreen, LettersStartTheProgramsBesideItWithTheDayShown) {
  struct Case {
    const char* key;
    const char* program;
  } const cases[] = {{"J", "zemjot"}, {"j", "zemjot"}, {"A", "zemadrs"}, {"a", "zemadrs"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Session s;
    const testing::CalendarRun result = run_calendar(s, {"G", "12251991\r", c.key});
    EXPECT_TRUE(result.handed_over);
    EXPECT_EQ(std::filesystem::path(result.handed_to).filename(), c.program);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.day_handed_over, "1991-12-25");
  }
}

TEST(MonthScreen, TheCalendarComesBackOnTheDayHandedOverWhenItIsOneOfItsYears) {
  struct Case {
    const char* setting;
    const char* shown;
  } const cases[] = {
      {"2026-12-25", "FRIDAY 12-25-2026  "}, {"1976-02-29", "SUNDAY 02-29-1976  "},
      {"2075-12-31", "TUESDAY 12-31-2075 "}, {"1975-12-31", "THURSDAY 03-05-2026"},
      {"2076-01-01", "THURSDAY 03-05-2026"}, {"2026-02-29", "THURSDAY 03-05-2026"},
      {"2026-13-01", "THURSDAY 03-05-2026"}, {"2026-12-25 ", "THURSDAY 03-05-2026"},
      {"26-12-25", "THURSDAY 03-05-2026"},   {"2026/12/25", "THURSDAY 03-05-2026"},
      {"+026-12-25", "THURSDAY 03-05-2026"}, {"", "THURSDAY 03-05-2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    Session s;
    s.set_date(2026, 3, 5);
    s.put_file("ZEMEVT26.FIL", event("12251000CHRISTMAS CALL"));
    ::setenv("ZEM_DAY", c.setting, 1);
    const testing::CalendarRun r = run_calendar(s, {});
    EXPECT_EQ(r.row(5).substr(45, 19), c.shown);
    EXPECT_EQ(r.row(22).substr(30, 19), "TODAY IS 03-05-2026");
    EXPECT_EQ(r.day_handed_over, "") << "taken out of the environment";
    if (std::string_view(c.setting) == "2026-12-25") {
      EXPECT_EQ(r.row(7).substr(45, 20), "10:00 CHRISTMAS CALL") << "its year's file is held";
    }
  }
}

// A year's file of `length` bytes that begins with the record; the rest is zero bytes.
void put_long_file(const std::filesystem::path& path, const std::string& record,
                   std::uintmax_t length) {
  std::ofstream(path, std::ios::binary) << record;
  std::filesystem::resize_file(path, length);
}

std::string first_record_of(const std::filesystem::path& path) {
  std::string record(desk::event_record_length, '\0');
  std::ifstream(path, std::ios::binary).read(record.data(), desk::event_record_length);
  return record;
}

const std::string lunch = event("03051230LUNCH WITH KH");
constexpr std::uintmax_t one_record_past_full =
    (desk::max_event_records + 1) * desk::event_record_length;

// At its start on today's year, and on the year of a day chosen with G.
TEST(MonthScreen, TheCalendarEndsOnAFileLongerThanAYearCanHoldAndLeavesIt) {
  const struct Case {
    const char* name;
    const char* file;
    Keys keys;
  } cases[] = {
      {"at the start", "ZEMEVT91.FIL", {}},
      {"after G", "ZEMEVT92.FIL", {"G", "03051992\r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    put_long_file(s.dir() / c.file, lunch, one_record_past_full);
    const RunResult r = run_calendar(s, c.keys);
    EXPECT_TRUE(r.error_line.starts_with("Path/File access error in module ZEM      at address "))
        << r.error_line;
    EXPECT_EQ(r.explanations,
              std::vector<std::string>{"The file " + std::string(c.file) +
                                       " holds 105409 records, more than the 105408 a year's "
                                       "events file can hold; it was left as it is."});
    EXPECT_EQ(std::filesystem::file_size(s.dir() / c.file), one_record_past_full);
    EXPECT_BYTES(first_record_of(s.dir() / c.file), lunch);
  }
}

TEST(MonthScreen, AMissingProgramEndsWithFileNotFound) {
  Session s;
  s.remove_program("zemjot");
  const RunResult result = run_calendar(s, {"J"});
  EXPECT_FALSE(result.handed_over);
  EXPECT_EQ(result.status, 1);
  // The module name is padded with blanks, and these are part of the expected text.
  EXPECT_TRUE(result.error_line.starts_with("File not found in module ZEM      at address "))
      << result.error_line;
}

TEST(MonthScreen, HelpShowsTheKeysAndAnyKeyReturns) {
  for (const std::string& help : {std::string(console::key::f1), std::string("?")}) {
    Session s;
    const RunResult r = run_calendar(s, {help});
    EXPECT_NE(r.row(3).find("ZEM DESK CALENDAR  -  HELP"), std::string::npos);
    EXPECT_NE(r.row(24).find("PRESS ANY KEY TO RETURN"), std::string::npos);
    // The key that closes the help is used up by it, and the month comes back.
    const RunResult back = run_calendar(s, {help, "x"});
    EXPECT_EQ(back.row(5).substr(18, 10), "MARCH 1991");
  }
}

TEST(MonthScreen, EscEndsTheProgram) {
  Session s;
  // The unknown "x" is passed over and Esc ends the run before "J" is read, which is why the
  // script has not ended and no program is started.
  const RunResult result = run_calendar(s, {"x", esc, "J"});
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(result.handed_over);
  EXPECT_FALSE(result.script_ended);
}

}  // namespace
}  // namespace zem
