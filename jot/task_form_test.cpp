// ADD and the task form: the form's screen in both modes, what each answer stores, answers asked
// again, and which record a new task takes.
#include <gtest/gtest.h>

#include "console/console.h"
#include "jot/jot_testing.h"

namespace jot {
namespace {

using console::testing::Keys;
using console::testing::Session;
using testing::a_task;
using testing::frame_rows;
using testing::jot_colours;
using testing::menu_row_exit;
using testing::menu_waiting;
using testing::run_jot;
using testing::task_file_of;
using testing::TaskFixture;

// Exactly the width of the task field, so one character more is the shortest answer that is
// refused.
const std::string task_70(70, 'T');

Keys with_add(const Keys& answers) {
  Keys keys{"A"};
  keys.insert(keys.end(), answers.begin(), answers.end());
  return keys;
}

// The fixture is taken by value, so the caller's record keeps its own marks. A mark field is two
// bytes wide, hence "Y " for a one-letter answer.
TaskFixture marked(TaskFixture fixture, std::string delete_mark, std::string subtract_mark) {
  fixture.delete_mark = std::move(delete_mark);
  fixture.subtract_mark = std::move(subtract_mark);
  return fixture;
}

// The answers run out at the date, which catches the form half filled. Only the first label is
// green, because read_boxed leaves bright white on black behind for the labels that follow.
TEST(TaskForm, AddModeDrawsLabelsAndBoxesBelowTheMenuBar) {
  Session s;
  const auto r = run_jot(s, with_add({"JS\r", "ORDER PAPER\r"}));
  EXPECT_ROWS(r.screen, 5, std::string(menu_row_exit) + R"(
|
|
{g:INITIALS:}{b:JS       }|
{w:TASK:    }{b:ORDER PAPER                                                          }|
{w:DATE:    }{b:^      }{w:    [MMDDYY]}|
|
|
)",
              jot_colours);
}

// The eleven letters fill columns 10 to 20. The second asking blanks just nine cells, columns 10
// to 18, so J and K stay on the screen to the right of the box.
TEST(TaskForm, TooLongInitialsAreAskedAgainFromTheLabelInWhite) {
  Session s;
  const auto r = run_jot(s, with_add({"ABCDEFGHIJK\r"}));
  EXPECT_ROWS(r.screen, 8, R"(
{w:INITIALS:}{b:^         JK}|
|
)",
              jot_colours);
}

TEST(TaskForm, AddStoresTheAnswersAndReturnsToTheMenu) {
  struct Case {
    const char* name;
    Keys answers;
    TaskFixture stored;
  };
  // Initials and date are read by input_field, where a comma costs a second answer; the task is
  // read as a whole line and keeps its commas and quotes. The date 010100 gives -899899, seven
  // characters, of which the six-byte field keeps "-89989". ABCDEF has no value above 0, so the
  // date is stored as typed and the due number stays blank.
  const Case cases[] = {
      {"dated task",
       {"JS\r", "ORDER PAPER\r", "031591\r"},
       a_task("JS", "ORDER PAPER", "031591", " 10315")},
      {"no answers", {"\r", "\r", "\r"}, a_task("", "", "")},
      {"longest answers after too long ones",
       {"ABCDEFGHIJK\r", "ABCDEFGHIJ\r", task_70 + "X\r", task_70 + "\r", "1225901\r", "122590\r"},
       a_task("ABCDEFGHIJ", task_70, "122590", " 1225")},
      {"commas refused in fields, kept in the task",
       {"J,S\r", "JS\r", "SEE \"BOB\", THEN CALL\r", "03,15\r", "010291\r"},
       a_task("JS", "SEE \"BOB\", THEN CALL", "010291", " 10102")},
      {"date in 2000 cut to six",
       {"JS\r", "PLAN\r", "010100\r"},
       a_task("JS", "PLAN", "010100", "-89989")},
      {"date without a number", {"JS\r", "PLAN\r", "ABCDEF\r"}, a_task("JS", "PLAN", "ABCDEF")},
      {"three leading blanks removed", {"JS\r", "   CALL BOB\r", "\r"}, a_task("JS", "CALL BOB")},
      {"two leading blanks kept", {"JS\r", "  CALL BOB\r", "\r"}, a_task("JS", "  CALL BOB")},
      {"lower case and blanks in initials", {"  js  \r", "x\r", "\r"}, a_task("js", "x")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    const auto r = run_jot(s, with_add(c.answers));
    EXPECT_BYTES(s.file("ZEM-TODO.FIL"), c.stored.bytes());
    EXPECT_TRUE(r.script_ended);
    // The menu waiting again shows that the form asked for nothing beyond the answers given,
    // refused ones included.
    EXPECT_ROWS(r.screen, 5, menu_waiting, jot_colours);
    // run_add switches num lock on, so it has to be off again by the end of the run.
    EXPECT_FALSE(console::num_lock_state());
  }
}

// The search for a free slot reads record 1 and leaves its due number in the record buffer. The
// second task must overwrite that with blanks, or it would inherit " 1225" without having a date.
TEST(TaskForm, EmptyDateAfterADatedTaskStoresNoDueNumber) {
  Session s;
  run_jot(s, {"A", "JS\r", "ONE\r", "122590\r", "A", "JB\r", "TWO\r", "\r"});
  EXPECT_BYTES(s.file("ZEM-TODO.FIL"),
               task_file_of({a_task("JS", "ONE", "122590", " 1225"), a_task("JB", "TWO")}));
}

// The search reads up to the last record, so the marks of FOUR are still in the buffer when a task
// is appended; add mode clears them by storing empty answers. With 128 + 50 bytes only one whole
// record counts, so the new task becomes record 2 and overwrites the partial tail.
TEST(TaskForm, AddTakesTheFirstFreeSlotElseAppendsUnmarked) {
  const TaskFixture one = a_task("A", "ONE"), three = a_task("C", "THREE");
  const TaskFixture four = marked(a_task("D", "FOUR"), "Y ", "Y ");
  const TaskFixture added = a_task("N", "NEW");
  const std::string part_record(50, 'P');
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"empty file", "", added.bytes()},
      {"erased record 2 of 4", task_file_of({one, TaskFixture{}, three, four}),
       task_file_of({one, added, three, four})},
      {"first of two free slots", task_file_of({TaskFixture{}, one, TaskFixture{}}),
       task_file_of({added, one, TaskFixture{}})},
      {"no free slot, last record marked", task_file_of({one, four}),
       task_file_of({one, four, added})},
      {"part of a record at the end", one.bytes() + part_record, task_file_of({one, added})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.put_file("ZEM-TODO.FIL", c.before);
    run_jot(s, {"A", "N\r", "NEW\r", "\r"});
    EXPECT_BYTES(s.file("ZEM-TODO.FIL"), c.after);
  }
}

// A record as it may lie in the file: marked, with something in the spare bytes.
std::string marked_record_with_spares() {
  std::string bytes = marked(a_task("JS", "ORDER PAPER", "031591", " 10315"), "Y ", "Y ").bytes();
  // The three spare fields take the last 32 bytes, from offset 96 (10 + 70 + 6 + 2 + 2 + 6). The
  // filler shows whether saving an edit blanks them.
  bytes.replace(96, 32, std::string(32, 'Z'));
  return bytes;
}

TEST(TaskForm, EditModeShowsTheStoredValuesInTheBoxes) {
  Session s;
  s.put_file("ZEM-TODO.FIL", marked_record_with_spares());
  // The last four empty answers pass initials, task, date and delete mark, and the form then waits
  // at the subtract mark. The delete box still shows Y, since an empty answer does not redraw it.
  const auto r = run_jot(s, {"D", "\r", "1\r", "\r", "\r", "\r", "\r"});
  EXPECT_ROWS(r.screen, 1, std::string(frame_rows) + R"(
|*3
{w:INITIALS:}{b:JS        }|
{w:TASK:    }{b:ORDER PAPER                                                           }|
{w:DATE:    }{b:031591}{w:    [MMDDYY]}|
{w:DELETE:  }{b:Y}|
{w:SUBTRACT:}{b:^Y}|
|*13
)",
              jot_colours);
}

// An empty answer falls back to the stored initials, task or date, but a mark is taken as
// answered, so pressing return at a marked line removes the mark.
TEST(TaskForm, EditKeepsEmptyAnswersExceptTheMarks) {
  struct Case {
    const char* name;
    Keys answers;
    TaskFixture stored;
  };
  // A mark longer than one character is asked again: YES and YY are refused, then Y and y are
  // stored. After a refused initials, task or date answer, an empty one still brings back the
  // stored value. The due number is worked out anew from the date on each save.
  const Case cases[] = {
      {"all empty",
       {"\r", "\r", "\r", "\r", "\r"},
       a_task("JS", "ORDER PAPER", "031591", " 10315")},
      {"all new, lower-case y stored as typed",
       {"JB\r", "NEW TASK\r", "122590\r", "YES\r", "Y\r", "YY\r", "y\r"},
       marked(a_task("JB", "NEW TASK", "122590", " 1225"), "Y ", "y ")},
      {"too long answers asked again",
       {"ABCDEFGHIJK\r", "\r", task_70 + "X\r", "\r", "0315911\r", "\r", "\r", "\r"},
       a_task("JS", "ORDER PAPER", "031591", " 10315")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    // The second record must come through unchanged, which shows that the edit is written back to
    // the chosen record alone.
    s.put_file("ZEM-TODO.FIL", marked_record_with_spares() + a_task("JB", "OTHER").bytes());
    Keys keys{"D", "\r", "1\r"};
    keys.insert(keys.end(), c.answers.begin(), c.answers.end());
    const auto r = run_jot(s, keys);
    EXPECT_BYTES(s.file("ZEM-TODO.FIL"), c.stored.bytes() + a_task("JB", "OTHER").bytes());
    EXPECT_ROWS(r.screen, 1, std::string(frame_rows) + std::string(menu_waiting), jot_colours);
  }
}

}  // namespace
}  // namespace jot
