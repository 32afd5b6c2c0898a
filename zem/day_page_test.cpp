// The day page: its numbered entries, and the additions, edits and deletions of appointments
// with the bytes they leave in the events file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "console/keys.h"
#include "desk_files/desk_testing.h"
#include "zem/zem_testing.h"

namespace zem {
namespace {

using console::testing::Keys;
using console::testing::RunResult;
using console::testing::Session;
using testing::calendar_colours;
using testing::event;
using testing::person;
using testing::run_calendar;

// Opens the day page from the month screen with Enter, answers its prompts from a script, and
// compares both the redrawn page and the exact bytes of the year's events file. A script may stop
// in the middle of a question, and the checks then see the prompt still open and the file as it
// was up to there. Numbers typed at the page follow the order shown, day notes first and then by
// time, while the file keeps its records where they were stored, so the expected bytes and the
// expected rows often differ in order.
const std::string esc(1, console::key::esc);
// A free record is as long as a used one, 35 bytes, so blanking or filling one moves no other
// record.
const std::string blank = testing::free_event();

TEST(DayPage, NumbersEveryEntryOfTheDay) {
  Session s;
  s.put_file("ZEMEVT91.FIL", event("03051230LUNCH WITH KH") + event("0305    BANK HOLIDAY") +
                                 event("03060900NOT TODAY"));
  s.put_file("ZEM-TODO.FIL",
             desk::testing::task_file_of({desk::testing::a_task(
                 "JS", "ORDER PAPER FOR THE PRINTER IN THE BACK OFFICE", "030591")}));
  s.put_file("ZEMADRS.FIL", person("JOHN", "SMITH", "030560"));
  const RunResult r = run_calendar(s, {"\r"});
  EXPECT_ROWS(r.screen, 1, R"(
╔══════════════════════════════════════════════════════════════════════════════╗|
║                                                                              ║|
║                              TUESDAY 03-05-1991                              ║|
║                                                                              ║|
║ {a:  1  NOTE  BANK HOLIDAY}                                                      ║|
║ {a:  2  12:30 LUNCH WITH KH}                                                     ║|
║ {l:  3  ! JS: ORDER PAPER FOR THE PRINTER IN THE BACK OFFICE}                    ║|
║ {b:  4  ♥ JOHN SMITH, 31}                                                        ║|
║                                                                              ║|
)",
              calendar_colours);
  EXPECT_NE(
      r.row(24).find("[N] ADD  [NUMBER] EDIT  [D] DELETE  [R] REPEAT  [ESC] BACK TO THE MONTH"),
      std::string::npos);
  const RunResult back = run_calendar(s, {std::string(console::key::right), "\r", esc});
  EXPECT_EQ(back.row(5).substr(45, 20), "WEDNESDAY 03-06-1991") << "the cursor stays on its day";
}

// A full day on 03-05-1991: 30 appointments, 10 tasks due (late, as due today) and 6 birthdays.
// Returns the 46 entry texts in the order the day page numbers them.
std::vector<std::string> put_full_day(const Session& s) {
  std::vector<std::string> texts;
  std::string events, tasks, people;
  char text[40];
  for (int i = 0; i < 30; ++i) {
    std::snprintf(text, sizeof text, "08%02dMEETING %02d", i, i + 1);
    events += event(std::string("0305") + text);
    std::snprintf(text, sizeof text, "08:%02d MEETING %02d", i, i + 1);
    texts.push_back(text);
  }
  for (int i = 1; i <= 10; ++i) {
    tasks += desk::testing::a_task("T" + std::to_string(i), "TASK " + std::to_string(i), "030591")
                 .bytes();
    texts.push_back("! T" + std::to_string(i) + ": TASK " + std::to_string(i));
  }
  for (int i = 1; i <= 6; ++i) {
    people += person("PERSON", std::to_string(i), "030560");
    texts.push_back("\x03 PERSON " + std::to_string(i) + ", 31");
  }
  s.put_file("ZEMEVT91.FIL", events);
  s.put_file("ZEM-TODO.FIL", tasks);
  s.put_file("ZEMADRS.FIL", people);
  return texts;
}

// The entries the day page shows on rows 5-20: number and text by number.
std::map<int, std::string> shown_entries(const RunResult& r) {
  std::map<int, std::string> shown;
  for (int row = 5; row <= 20; ++row) {
    const std::string line = r.row(row).substr(2, 77);
    const int number = std::atoi(line.substr(0, 3).c_str());
    if (number == 0) continue;
    std::string text = line.substr(5);
    shown[number] = text.erase(text.find_last_not_of(' ') + 1);
  }
  return shown;
}

TEST(DayPage, AFullDayScrollsThroughEveryEntryNumbered) {
  const std::string down(console::key::down), up(console::key::up),
      page_down(console::key::page_down), page_up(console::key::page_up);
  struct Case {
    const char* name;
    Keys keys;
    int first_shown;
    int beeps;
  } const cases[] = {
      {"the first page", {}, 1, 0},
      {"a page down", {page_down}, 17, 0},
      {"the last page ends with the last entry", {page_down, page_down}, 31, 0},
      {"no page past the end", {page_down, page_down, page_down, down}, 31, 2},
      {"a line up from the end", {page_down, page_down, up}, 30, 0},
      {"a page up", {page_down, page_down, page_up}, 15, 0},
      {"no page before the start", {page_down, page_up, page_up, up}, 1, 2},
      {"a line down", {down, down}, 3, 0},
  };
  for (const Case& c : cases) {
    Session s;
    const std::vector<std::string> texts = put_full_day(s);
    Keys keys = {"\r"};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    const RunResult r = run_calendar(s, keys);
    std::map<int, std::string> expected;
    for (int number = c.first_shown; number < c.first_shown + 16; ++number) {
      expected[number] = texts[static_cast<std::size_t>(number) - 1];
    }
    EXPECT_EQ(shown_entries(r), expected) << c.name;
    EXPECT_EQ(r.beeps, c.beeps) << c.name;
    EXPECT_EQ(r.row(23).find("MORE"), std::string::npos) << c.name;
    EXPECT_NE(r.row(23).find("ENTRIES " + std::to_string(c.first_shown) + "-" +
                             std::to_string(c.first_shown + 15) + " OF 46"),
              std::string::npos)
        << c.name << ": " << r.row(23);
  }
}

TEST(DayPage, ANumberReachesItsEntryWhereverThePageStands) {
  Session s;
  put_full_day(s);
  const std::string page_down(console::key::page_down);
  const RunResult r = run_calendar(
      s, {"\r", page_down, page_down, "31\r", "30\r", "\r", "CHANGED\r", "D", "1\r", "Y\r"});
  EXPECT_EQ(r.beeps, 1) << "31 is a task";
  const std::string file = s.file("ZEMEVT91.FIL");
  EXPECT_BYTES(file.substr(29 * 35, 35), event("03050829CHANGED"));
  EXPECT_BYTES(file.substr(0, 35), blank);
  const std::map<int, std::string> shown = shown_entries(r);
  EXPECT_EQ(shown.begin()->first, 30) << "45 entries left, the page stays at their end";
  EXPECT_EQ(shown.at(30), "! T1: TASK 1");
}

TEST(DayPage, AddingTakesTheFirstFreeRecordAndForcesItToTheDisk) {
  Session s;
  s.put_file("ZEMEVT91.FIL", event("03011000FIRST") + blank + event("03021000THIRD"));
  const RunResult r = run_calendar(
      s, {"\r", "N", "0915\r", "DENTIST, DR. KEMP\r", "\r", "n", "\r", "  BANK HOLIDAY\r", "\r",
          std::string(console::key::ins), "2359\r", "LAST TRAIN\r", "\r"});
  EXPECT_BYTES(s.file("ZEMEVT91.FIL"), event("03011000FIRST") + event("03050915DENTIST, DR. KEMP") +
                                           event("03021000THIRD") +
                                           event("0305      BANK HOLIDAY") +
                                           event("03052359LAST TRAIN"));
  EXPECT_EQ(r.row(5).substr(2, 25), "  1  NOTE    BANK HOLIDAY") << "leading blanks kept";
  EXPECT_EQ(r.row(6).substr(2, 28), "  2  09:15 DENTIST, DR. KEMP");
  EXPECT_EQ(r.row(7).substr(2, 21), "  3  23:59 LAST TRAIN");
}

TEST(DayPage, TheFileOfTheYearIsCreatedByTheFirstAdditionOnly) {
  Session s;
  s.set_date(2026, 12, 25);
  run_calendar(s, {"\r", "N", "\r", "\r", "N", "0900\r", "   \r", esc, "\r", "N", "1800\r"});
  EXPECT_FALSE(s.has_file("ZEMEVT26.FIL")) << "Enter or blanks at the text abandon the addition";
  run_calendar(s, {"\r", "N", "\r", "CHRISTMAS\r", "\r"});
  EXPECT_BYTES(s.file("ZEMEVT26.FIL"), event("1225    CHRISTMAS"));
}

TEST(DayPage, TimesThatAreNotRealAndTextsTooLongAreAskedAgain) {
  struct Case {
    const char* name;
    Keys answers;
    int beeps;
    std::string stored;
  } const cases[] = {
      {"hour 25", {"2500\r", "1200\r", "X\r"}, 1, event("03051200X")},
      {"minute 61", {"1261\r", "1259\r", "X\r"}, 1, event("03051259X")},
      {"letters", {"NOON\r", "12AB\r", "0000\r", "X\r"}, 2, event("03050000X")},
      {"too short and too long", {"930\r", "09300\r", "0930\r", "X\r"}, 2, event("03050930X")},
      {"commas, blanks around",
       {"12,30\r", "1,2\r", " 1230 \r", "X, Y\r"},
       2,
       event("03051230X, Y")},
      {"28 characters, one taken back",
       {"\r", std::string(28, 'T') + "\r", "\b\r"},
       1,
       event("0305    " + std::string(27, 'T'))},
  };
  for (const Case& c : cases) {
    Session s;
    Keys keys = {"\r", "N"};
    keys.insert(keys.end(), c.answers.begin(), c.answers.end());
    keys.push_back("\r");  // the day alone
    const RunResult r = run_calendar(s, keys);
    EXPECT_EQ(r.beeps, c.beeps) << c.name;
    EXPECT_BYTES(s.file("ZEMEVT91.FIL"), c.stored) << c.name;
    EXPECT_TRUE(r.row(25).starts_with("\xC8\xCD\xCD")) << c.name << ": the frame never scrolls";
  }
}

TEST(DayPage, ATextTooLongStaysOnTheLineWithTheBell) {
  const std::string long_text = "DENTIST, DR. KEMP, 2ND FLOOR";  // 28 characters
  for (const Keys& keys :
       {Keys{"N", "\r", long_text + "\r"}, Keys{"1\r", "\r", long_text + "\r"}}) {
    Session s;
    s.put_file("ZEMEVT91.FIL", event("03051230LUNCH WITH KH"));
    Keys all = {"\r"};
    all.insert(all.end(), keys.begin(), keys.end());
    const RunResult r = run_calendar(s, all);
    EXPECT_TRUE(r.script_ended);
    EXPECT_EQ(r.beeps, 1);
    EXPECT_NE(r.row(22).find(": " + long_text + " "), std::string::npos) << r.row(22);
    EXPECT_EQ(r.screen.cursor_row(), 22);
    EXPECT_BYTES(s.file("ZEMEVT91.FIL"), event("03051230LUNCH WITH KH"));
  }
}

TEST(DayPage, EscAtAnyQuestionCancelsItsStepAndChangesNothing) {
  struct Case {
    const char* name;
    Keys keys;
  } const cases[] = {
      {"the time of an addition", {"N", "09", esc}},
      {"the text of an addition", {"N", "0900\r", "DENTIST", esc}},
      {"the number to edit", {"2", esc}},
      {"the time of an edit", {"2\r", "13", esc}},
      {"the text of an edit after a new time", {"2\r", "1300\r", "LUNCH", esc}},
      {"the number to delete", {"D", "2", esc}},
      {"the Y of a deletion", {"D", "2\r", "Y", esc}},
  };
  const std::string events = event("03051230LUNCH WITH KH") + event("0305    BANK HOLIDAY");
  for (const Case& c : cases) {
    Session s;
    s.put_file("ZEMEVT91.FIL", events);
    Keys keys = {"\r"};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    keys.push_back(esc);  // from the day page back to the month
    const RunResult r = run_calendar(s, keys);
    EXPECT_BYTES(s.file("ZEMEVT91.FIL"), events) << c.name;
    EXPECT_EQ(r.beeps, 0) << c.name;
    EXPECT_NE(r.row(22).find("TODAY IS 03-05-1991"), std::string::npos) << c.name;
    EXPECT_EQ(r.row(8).substr(45, 19), "12:30 LUNCH WITH KH") << c.name;
  }
  Session s;
  const RunResult asked = run_calendar(s, {"\r", "N"});
  EXPECT_NE(asked.row(24).find("[ESC] CANCEL"), std::string::npos) << asked.row(24);
}

TEST(DayPage, EditingKeepsWhatEnterLeavesAndChangesWhatIsTyped) {
  struct Case {
    const char* name;
    Keys keys;
    std::string stored;
  } const cases[] = {
      {"Enter keeps both", {"2", "\r", "\r", "\r"}, event("03051230LUNCH WITH KH")},
      {"a new time", {"2\r", "1300\r", "\r"}, event("03051300LUNCH WITH KH")},
      {"a new text", {"2\r", "\r", "LUNCH WITH MK\r"}, event("03051230LUNCH WITH MK")},
      {"the day note's text", {"1\r", "\r", "HOLIDAY\r"}, event("0305    HOLIDAY")},
      {"a task's number rings and asks again",
       {"3\r", "2\r", "0800\r", "\r"},
       event("03050800LUNCH WITH KH")},
  };
  for (const Case& c : cases) {
    Session s;
    s.put_file("ZEMEVT91.FIL", event("03051230LUNCH WITH KH") + event("0305    BANK HOLIDAY"));
    s.put_file("ZEM-TODO.FIL",
               desk::testing::task_file_of({desk::testing::a_task("JS", "ORDER PAPER", "030591")}));
    Keys keys = {"\r"};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    const RunResult r = run_calendar(s, keys);
    const std::string file = s.file("ZEMEVT91.FIL");
    const bool note_edited = c.stored.starts_with("0305    ");
    EXPECT_BYTES(file.substr(note_edited ? 35 : 0, 35), c.stored) << c.name;
    EXPECT_EQ(file.size(), 70u) << c.name;
    EXPECT_EQ(r.beeps, std::string(c.name).starts_with("a task") ? 1 : 0) << c.name;
  }
}

TEST(DayPage, DeletingBlanksTheRecordAfterAY) {
  // Only a capital Y deletes; a small y, another letter or Enter alone keeps the appointment.
  struct Case {
    const char* answer;
    bool deleted;
  } const cases[] = {{"Y", true}, {"y", false}, {"N", false}, {"", false}};
  const std::string lunch = event("03051230LUNCH WITH KH");
  const std::string note = event("0305    BANK HOLIDAY");
  for (const Case& c : cases) {
    Session s;
    s.put_file("ZEMEVT91.FIL", lunch + note);
    // Number 2 is the lunch, although it is the first record.
    const RunResult r = run_calendar(s, {"\r", "D", "2\r", std::string(c.answer) + "\r"});
    // The note stays at its offset behind the blanked record, so the file keeps its length.
    EXPECT_BYTES(s.file("ZEMEVT91.FIL"), (c.deleted ? blank : lunch) + note) << c.answer;
    EXPECT_EQ(r.row(6).find("LUNCH") == std::string::npos, c.deleted) << c.answer;
  }
  Session s;
  s.put_file("ZEMEVT91.FIL", lunch);
  // There is one appointment, so 2 is too high and 0 too low, and each rings before 1 is taken.
  // The script then stops at the question, with the chosen appointment still shown above it.
  const RunResult asked = run_calendar(s, {"\r", "D", "2\r", "0\r", "1\r"});
  EXPECT_EQ(asked.beeps, 2);
  EXPECT_EQ(asked.row(21).substr(2, 24), "NOW: 12:30 LUNCH WITH KH");
  EXPECT_EQ(asked.row(22).substr(2, 17), "DELETE IT (Y/N)? ");
}

}  // namespace
}  // namespace zem
