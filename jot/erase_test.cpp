// ERASE: the prompt and the list, the page prompt after 17 lines, marks written as the numbers are
// typed, the confirmation of every marked record (in pages when there are many), and the blanking.
#include <gtest/gtest.h>

#include "console/console.h"
#include "jot/jot_testing.h"

namespace jot {
namespace {

using console::testing::Keys;
using console::testing::Session;
using testing::a_task;
using testing::blank_task;
using testing::jot_colours;
using testing::menu_row_exit;
using testing::menu_waiting;
using testing::run_jot;
using testing::task_file_of;
using testing::TaskFixture;

// Sets both marks at once, so an empty argument clears a mark the fixture already had. The fixture
// is taken by value, which leaves the caller's own record as it was.
TaskFixture with_marks(TaskFixture fixture, std::string delete_mark, std::string subtract_mark) {
  fixture.delete_mark = std::move(delete_mark);
  fixture.subtract_mark = std::move(subtract_mark);
  return fixture;
}

// The record as it stands once its number is typed: mark_for_deletion writes "Y " into the
// deletion mark and spaces into the subtract mark, so an earlier completion mark is lost.
TaskFixture for_deletion(TaskFixture fixture) {
  return with_marks(std::move(fixture), "Y ", "");
}

// n tasks "TASK 1" ... of the initials JS.
std::string numbered_tasks(int n, const std::string& delete_mark = "") {
  // Counting from 1 makes the text name the record number: "TASK 5" is record 5. The records have
  // equal length, so the tests can cut the result at multiples of task_record_length.
  std::string bytes;
  for (int i = 1; i <= n; ++i) {
    bytes += with_marks(a_task("JS", "TASK " + std::to_string(i)), delete_mark, "").bytes();
  }
  return bytes;
}

// The letter E runs ERASE from the menu bar without Enter, so the first answer goes to the
// sort-code prompt. A last answer without "\r" stays unfinished on the screen and has no effect on
// the file.
Keys erase_keys(const Keys& answers) {
  Keys keys{"E"};
  keys.insert(keys.end(), answers.begin(), answers.end());
  return keys;
}

TEST(Erase, ListsTheTasksOfTheSortCodeWithTheirNumbers) {
  Session s;
  // The two sides of the 63-character limit: record 5 stores 66 characters and shows 63, which
  // drops its date, while the 62 characters of record 8 still get theirs.
  const std::string task_63(63, 'T');
  const std::string task_62 = std::string(61, 'W') + "E";
  s.put_file(
      "ZEM-TODO.FIL",
      task_file_of({a_task("JB", "ORDER PAPER", "061590", " 10615"), TaskFixture{},
                    a_task("JS", "     HIDDEN BUT MARKABLE"), a_task("AB", "OTHER"),
                    a_task("JS", task_63 + "XYZ", "031591", " 10315"), a_task("J", "CALL BOB"),
                    a_task("js", "LOWER CASE"), a_task("JOHNSMITHX", task_62, "120190", " 1201")}));
  // J selects initials that begin with it, in capitals only: JB, JS, J and JOHNSMITHX match, AB
  // and js do not. Record 3 matches as well but stays off the list for its five leading spaces.
  const auto r = run_jot(s, erase_keys({"J\r"}));
  // The line of record 8 takes 17 columns up to the task and 62 for the task, 79 in all. The 12
  // columns of the date no longer fit, so the date moves whole to the next row.
  EXPECT_ROWS(r.screen, 5,
              "{g:" + std::string(29, ' ') + "}{w:SORT CODE: }{b:J         }|\n" +
                  "{w:  1-(JB)-ORDER PAPER [06-15-90] }|\n" + "{w:  5-(JS)-" + task_63 + "}|\n" +
                  "{w:  6-(J)-CALL BOB}|\n" + "{w:  8-(JOHNSMITHX)-" + task_62 + "}|\n" +
                  "{w: [12-01-90] }|\n"
                  "|*12\n"
                  "{w:# TO DELETE OR [CR] TO CONTINUE: }^|\n|\n",
              jot_colours);
}

TEST(Erase, AnEmptySortCodeListsEveryTaskNotBeginningWithFiveSpaces) {
  Session s;
  // The task of a blank record begins with five spaces too, so record 2 is skipped but keeps its
  // number and the next line shows 3. Four leading spaces are not enough to hide a task.
  s.put_file("ZEM-TODO.FIL", task_file_of({a_task("", "NO INITIALS"), TaskFixture{},
                                           a_task("JB ", "    FOUR BLANKS FIRST")}));
  const auto r = run_jot(s, erase_keys({"\r"}));
  EXPECT_ROWS(r.screen, 6, R"(
  1-()-NO INITIALS|
  3-(JB)-    FOUR BLANKS FIRST|
|
)");
}

// Records 1-5: JB listed; AB and a blank record not listed; JS marked by an earlier ERASE; JS
// marked as completed, which the deletion mark replaces.
std::string marking_file() {
  return task_file_of({a_task("JB", "ORDER PAPER", "061590", " 10615"), a_task("AB", "OTHER"),
                       TaskFixture{}, for_deletion(a_task("JS", "REPORT", "070490", " 704")),
                       with_marks(a_task("JS", "DONE THING"), "", "Y ")});
}

// What marking_file becomes once 2, 3 and 5 are typed. Record 4 needs no typing because its mark
// is already in the file, and record 1, the one JB lists, stays unmarked.
std::string marked_file() {
  return task_file_of({a_task("JB", "ORDER PAPER", "061590", " 10615"),
                       for_deletion(a_task("AB", "OTHER")), for_deletion(TaskFixture{}),
                       for_deletion(a_task("JS", "REPORT", "070490", " 704")),
                       for_deletion(a_task("JS", "DONE THING"))});
}

TEST(Erase, NumbersTypedAreMarkedAtOnceAndBuildUpOnOneRow) {
  Session s;
  s.put_file("ZEM-TODO.FIL", marking_file());
  // Records 2 and 3 are not in the JB list but are accepted, since a number only has to lie within
  // the file. Typing 2 again writes the same mark once more. The 4 has no Enter, so it is still
  // being read when the keys run out.
  const auto r = run_jot(s, erase_keys({"JB\r", "2\r", "3\r", "2\r", "5\r", "4"}));
  EXPECT_ROWS(r.screen, 23, R"(
{w:# TO DELETE OR [CR] TO CONTINUE: 2/3/2/5/4}|
|
)",
              jot_colours);
  // The marks are on the disk although no confirmation was reached: each one is written before the
  // next number is read.
  EXPECT_BYTES(s.file("ZEM-TODO.FIL"), marked_file());
}

TEST(Erase, TheConfirmationShowsEveryMarkedRecordOnce) {
  Session s;
  s.put_file("ZEM-TODO.FIL", marking_file());
  // The Enter after 5 ends the marking. What follows comes from the marks in the file and not from
  // the numbers typed, so 2 appears once and record 4, marked beforehand, appears as well.
  const auto r = run_jot(s, erase_keys({"JB\r", "2\r", "3\r", "2\r", "5\r", "\r"}));
  EXPECT_ROWS(r.screen, 5, R"(
{g:                             }{w:SORT CODE: }{b:JB        }|
{w:  2-(AB)-OTHER                                                  }|
{w:  3-()-                                                       }|
{w:  4-(JS)-REPORT                                                  [07-04-90] }|
{w:  5-(JS)-DONE THING                                             }|
|*13

{w:THE ITEMS ABOVE ARE MARKED FOR DELETION.  DELETE (Y/N) }|
|
)",
              jot_colours);
}

TEST(Erase, OnlyYDeletesAndEveryOtherAnswerKeepsTheMarks) {
  struct Case {
    const char* answer;
    std::string after;
  };
  // Only a capital Y blanks the records. The blanked ones stay in place as spaces, so the file
  // keeps its five records and no later number shifts. Record 4 goes too, though its number was
  // not typed in this run.
  const Case cases[] = {
      {"Y\r", task_file_of({a_task("JB", "ORDER PAPER", "061590", " 10615"), TaskFixture{},
                            TaskFixture{}, TaskFixture{}, TaskFixture{}})},
      {"y\r", marked_file()},
      {"N\r", marked_file()},
      {"\r", marked_file()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Session s;
    s.put_file("ZEM-TODO.FIL", marking_file());
    const auto r = run_jot(s, erase_keys({"JB\r", "2\r", "3\r", "5\r", "\r", c.answer}));
    EXPECT_BYTES(s.file("ZEM-TODO.FIL"), c.after);
    EXPECT_ROWS(r.screen, 5, menu_waiting, jot_colours);
  }
}

TEST(Erase, ANumberOutsideTheFileSoundsTheBellAndIsReadAgainInPlace) {
  struct Case {
    const char* name;
    Keys answers;
    const char* row23;
    int beeps;
    bool first_marked;
  };
  const Case cases[] = {
      {"above the count at the final prompt",
       {"9\r", "2"},
       "# TO DELETE OR [CR] TO CONTINUE: 2",
       1,
       false},
      {"zero, text and -1 at the final prompt",
       {"0\r", "ABC\r", "-1\r", "3"},
       "# TO DELETE OR [CR] TO CONTINUE: 3",
       3,
       false},
      {"while marking",
       {"1\r", "12345\r", "0\r", "3"},
       "# TO DELETE OR [CR] TO CONTINUE: 1/3",
       2,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.put_file("ZEM-TODO.FIL", numbered_tasks(3));
    Keys answers{"\r"};
    answers.insert(answers.end(), c.answers.begin(), c.answers.end());
    const auto r = run_jot(s, erase_keys(answers));
    EXPECT_ROWS(r.screen, 23, std::string(c.row23) + "|\n");
    EXPECT_EQ(r.beeps, c.beeps);
    EXPECT_BYTES(s.file("ZEM-TODO.FIL"),
                 c.first_marked
                     ? numbered_tasks(1, "Y ") + numbered_tasks(3).substr(desk::task_record_length)
                     : numbered_tasks(3));
  }
}

TEST(Erase, SeventeenLinesFillAPageAndEnterGoesOn) {
  Session s;
  // One task more than the 17 that fit on rows 6 to 22, so the second page holds a single line.
  s.put_file("ZEM-TODO.FIL", numbered_tasks(18));
  std::string page;
  for (int i = 1; i <= 17; ++i) {
    page += (i < 10 ? "  " : " ") + std::to_string(i) + "-(JS)-TASK " + std::to_string(i) + "|\n";
  }
  auto r = run_jot(s, erase_keys({"\r"}));
  EXPECT_ROWS(r.screen, 6, page + R"(
|
REC# TO DELETE OR -1 FOR CALENDAR OR [CR] TO CONTINUE: |
)");
  // The second Enter answers the page prompt: the list rows are cleared and record 18 starts again
  // on row 6. As the page is not full, the final prompt follows on row 23.
  r = run_jot(s, erase_keys({"\r", "\r"}));
  EXPECT_ROWS(r.screen, 6, R"(
 18-(JS)-TASK 18|
|*16
# TO DELETE OR [CR] TO CONTINUE: |
|
)");
}

TEST(Erase, MinusOneAtThePageOrWhileMarkingRestartsKeepingTheMarks) {
  struct Case {
    const char* name;
    Keys answers;
    std::string after;
  };
  const std::string marked_5 = numbered_tasks(4) +
                               numbered_tasks(5, "Y ").substr(4 * desk::task_record_length) +
                               numbered_tasks(18).substr(5 * desk::task_record_length);
  const Case cases[] = {
      {"at the page prompt", {"-1\r"}, numbered_tasks(18)},
      {"while marking from the page prompt", {"5\r", "-1\r"}, marked_5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.put_file("ZEM-TODO.FIL", numbered_tasks(18));
    Keys answers{"\r"};
    answers.insert(answers.end(), c.answers.begin(), c.answers.end());
    const auto r = run_jot(s, erase_keys(answers));
    EXPECT_ROWS(r.screen, 5, menu_waiting, jot_colours);
    EXPECT_BYTES(s.file("ZEM-TODO.FIL"), c.after);
  }
}

TEST(Erase, MoreThanSeventeenMarkedRecordsAreConfirmedInPages) {
  Session s;
  s.put_file("ZEM-TODO.FIL", numbered_tasks(20, "Y "));
  std::string first_page;
  for (int i = 1; i <= 17; ++i) {
    first_page +=
        (i < 10 ? "  " : " ") + std::to_string(i) + "-(JS)-TASK " + std::to_string(i) + "|\n";
  }
  // No number is typed, as all 20 records carry their marks from the start. The three Enters
  // answer the sort code, the page prompt after 17 listed tasks and the final prompt, which leads
  // to the first confirmation page.
  auto r = run_jot(s, erase_keys({"\r", "\r", "\r"}));
  EXPECT_ROWS(r.screen, 6, first_page + R"(
|
[CR] TO CONTINUE... |
)");
  r = run_jot(s, erase_keys({"\r", "\r", "\r", "\r"}));
  EXPECT_ROWS(r.screen, 6, R"(
 18-(JS)-TASK 18|
 19-(JS)-TASK 19|
 20-(JS)-TASK 20|
|*14

THE ITEMS ABOVE ARE MARKED FOR DELETION.  DELETE (Y/N) |
|
)");
  run_jot(s, erase_keys({"\r", "\r", "\r", "\r", "Y\r"}));
  EXPECT_BYTES(s.file("ZEM-TODO.FIL"), std::string(20 * desk::task_record_length, ' '));
}

}  // namespace
}  // namespace jot
