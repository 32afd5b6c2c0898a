// SUBTRACT: the 16-line pages and the rules of the prompt for numbers, marking as completed, the
// confirmation, and the transfer into the year's done-file (appended, durable, never lost).
#include <gtest/gtest.h>

#include <cerrno>

#include "console/console.h"
#include "console/fault_injection.h"
#include "jot/jot_testing.h"

namespace jot {
namespace {

using console::testing::Keys;
using console::testing::Session;
using testing::a_task;
using testing::done_record;
using testing::jot_colours;
using testing::menu_row_exit;
using testing::menu_waiting;
using testing::run_jot;
using testing::task_file_of;
using testing::TaskFixture;

const std::string restarted = std::string(menu_waiting);
constexpr std::string_view numbers_prompt = "[##] TO SUBTRACT OR [CR] TO CONTINUE: ";
constexpr std::string_view question =
    "THE ITEMS ABOVE ARE MARKED AS COMPLETED.  TRANSFER TO DONE-FILE?  (Y/N) ";

// The fixture is a copy, so one base task can be given different marks without changing it.
TaskFixture with_marks(TaskFixture fixture, std::string delete_mark, std::string subtract_mark) {
  fixture.delete_mark = std::move(delete_mark);
  fixture.subtract_mark = std::move(subtract_mark);
  return fixture;
}

// The empty first mark expects a blank deletion mark, since marking as completed clears one.
TaskFixture completed(TaskFixture fixture) {
  return with_marks(std::move(fixture), "", "Y ");
}

// n tasks "TASK 1" ... of the initials JS.
std::string numbered_tasks(int n) {
  std::string bytes;
  // Record i holds "TASK i", so a number on the screen can be checked against the task beside it.
  for (int i = 1; i <= n; ++i) bytes += a_task("JS", "TASK " + std::to_string(i)).bytes();
  return bytes;
}

std::string list_line(int record, const std::string& initials, const std::string& task) {
  // Fills the number to three places for records up to 99, which is as far as these tests go.
  return (record < 10 ? "  " : " ") + std::to_string(record) + "-(" + initials + ")-" + task;
}

Keys subtract_keys(const Keys& answers) {
  // S starts the function from the menu without Enter, so the first answer is already the sort
  // code.
  Keys keys{"S"};
  keys.insert(keys.end(), answers.begin(), answers.end());
  return keys;
}

TEST(Subtract, ListsSixteenTasksToAPageWithThePromptOnRow23) {
  Session s;
  // The 60th character is the A after the 59 L, so the cut at 60 shows exactly where the list ends
  // a task.
  const std::string task_70 = std::string(59, 'L') + "ABCDEFGHIJK";
  std::string tasks = a_task("JS", task_70).bytes() + a_task("AB", "OTHER").bytes() +
                      a_task("JS", "     HIDDEN").bytes();
  // Records 2 and 3 are not listed, so record 1 and records 4 to 18 make the 16 lines of the first
  // page. Records 19 and 20 are left for the second.
  for (int i = 4; i <= 20; ++i) tasks += a_task("JS", "TASK " + std::to_string(i)).bytes();
  s.put_file("ZEM-TODO.FIL", tasks);
  std::string page = "{w:" + list_line(1, "JS", task_70.substr(0, 60)) + "}|\n";
  for (int i = 4; i <= 18; ++i) page += list_line(i, "JS", "TASK " + std::to_string(i)) + "|\n";
  auto r = run_jot(s, subtract_keys({"J\r"}));
  EXPECT_ROWS(r.screen, 5,
              "{g:" + std::string(29, ' ') + "}{w:SORT CODE: }{b:J         }|\n" + page + "|\n" +
                  "{w:" + std::string(numbers_prompt) + "}|\n|\n",
              jot_colours);
  // Enter at a full page turns to the next one. It starts with the record after the last one read,
  // not at the top.
  r = run_jot(s, subtract_keys({"J\r", "\r"}));
  EXPECT_ROWS(r.screen, 6,
              list_line(19, "JS", "TASK 19") + "|\n" + list_line(20, "JS", "TASK 20") + "|\n" +
                  "|*15\n" + std::string(numbers_prompt) + "|\n|\n");
  // The done-file is opened before the sort code is asked for, so it exists although nothing was
  // moved.
  EXPECT_TRUE(s.has_file("ZEMDON91.FIL"));
  EXPECT_EQ(s.file("ZEMDON91.FIL"), "");
}

TEST(Subtract, EachAnswerAtThePromptForNumbersLeadsWhereItsRuleSays) {
  // The menu again, a further page without tasks, or the question about the transfer.
  enum Outcome { restart, empty_page, confirmation };
  struct Case {
    const char* name;
    std::string tasks;
    Keys answers;
    Outcome outcome;
  };
  // The 17th record does not match J. The 16th line fills the page, but a record is still unread,
  // so Enter leads to a page that turns out empty.
  const std::string sixteen_and_other = numbered_tasks(16) + a_task("AB", "X").bytes();
  // What counts is whether the page is full. After 16 lines, -1 or text goes back to the menu;
  // after a shorter list the same answers lead to the question. When the last listed task is also
  // the last record, Enter on the full page restarts. Once a number has been marked, Enter alone
  // leads to the question, and values of 0 or less restart.
  const Case cases[] = {
      {"page full with the last record, Enter", numbered_tasks(16), {"\r"}, restart},
      {"page full earlier, no later match, Enter", sixteen_and_other, {"\r"}, empty_page},
      {"then Enter at the empty page", sixteen_and_other, {"\r", "\r"}, confirmation},
      {"-1 at a full page", numbered_tasks(17), {"-1\r"}, restart},
      {"text at a full page", numbered_tasks(17), {"X\r"}, restart},
      {"-1 after the list ended", numbered_tasks(3), {"-1\r"}, confirmation},
      {"zero after the list ended", numbered_tasks(3), {"0\r"}, confirmation},
      {"-1 while marking", numbered_tasks(3), {"2\r", "-1\r"}, restart},
      {"text while marking", numbered_tasks(3), {"2\r", "X\r"}, restart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.put_file("ZEM-TODO.FIL", c.tasks);
    Keys answers{"J\r"};
    answers.insert(answers.end(), c.answers.begin(), c.answers.end());
    const auto r = run_jot(s, subtract_keys(answers));
    switch (c.outcome) {
      case restart:
        EXPECT_ROWS(r.screen, 5, restarted, jot_colours);
        break;
      case empty_page:
        // Both prompts stand on row 23 under 17 empty rows, so just the text tells this outcome
        // from the confirmation.
        EXPECT_ROWS(r.screen, 6, "|*17\n" + std::string(numbers_prompt) + "|\n|\n");
        break;
      case confirmation:
        EXPECT_ROWS(r.screen, 6, "|*17\n" + std::string(question) + "|\n|\n");
        break;
    }
  }
}

TEST(Subtract, ANumberAboveTheCountSoundsTheBellAndIsReadAgainInPlace) {
  Session s;
  s.put_file("ZEM-TODO.FIL", numbered_tasks(3));
  // The first Enter lists all sort codes. Then 9 and 4 lie above the count of 3, and 0.3 is above
  // 0 without being a record number: three bells. The last 3 has no Enter and is still being typed
  // when the keys run out.
  const auto r = run_jot(s, subtract_keys({"\r", "9\r", "0.3\r", "2\r", "4\r", "3"}));
  EXPECT_EQ(r.beeps, 3);
  // The refused answers have left nothing behind, and the slash follows the accepted 2.
  EXPECT_ROWS(r.screen, 23, std::string(numbers_prompt) + "2/3|\n");
  // Record 2 is already written, while the unfinished 3 has changed nothing. The cut at byte 256
  // leaves the third record of 128 bytes.
  EXPECT_BYTES(s.file("ZEM-TODO.FIL"), numbered_tasks(1) +
                                           completed(a_task("JS", "TASK 2")).bytes() +
                                           numbered_tasks(3).substr(256));
}

// Records 1-4: JS marked for deletion (marking as completed clears that); AB; JS; JB marked as
// completed by an earlier SUBTRACT.
std::string transfer_file() {
  // The marks differ on purpose: record 1 shows that a deletion mark is cleared, and record 4 that
  // a mark from an earlier run still counts.
  return task_file_of({with_marks(a_task("JS", "ORDER PAPER", "061590", " 10615"), "Y ", ""),
                       a_task("AB", "OTHER"), a_task("JS", "CALL BOB"),
                       completed(a_task("JB", "EARLIER", "010191", " 10101"))});
}

// Sort code, then the numbers in falling order, so that a transfer in typing order would differ
// from one in record order. The last Enter ends the marking and brings the question.
const Keys marking_answers = {"JS\r", "3\r", "1\r", "\r"};

TEST(Subtract, TheConfirmationListsEveryCompletedTaskAndNoAnswerButYMovesThem) {
  // Record 1 has lost its deletion mark, and record 4 is as it was before.
  const std::string marked =
      task_file_of({completed(a_task("JS", "ORDER PAPER", "061590", " 10615")),
                    a_task("AB", "OTHER"), completed(a_task("JS", "CALL BOB")),
                    completed(a_task("JB", "EARLIER", "010191", " 10101"))});
  Session s;
  s.put_file("ZEM-TODO.FIL", transfer_file());
  auto r = run_jot(s, subtract_keys(marking_answers));
  // JB is shown although the sort code was JS, since the confirmation goes by the mark and not by
  // the filter. A task without a date keeps that part of its line blank.
  EXPECT_ROWS(r.screen, 6,
              R"(
{w:  1-(JS)-ORDER PAPER                                             [06-15-90] }|
{w:  3-(JS)-CALL BOB                                               }|
{w:  4-(JB)-EARLIER                                                 [01-01-91] }|
|*14
)"
              "{w:" +
                  std::string(question) + "}|\n|\n",
              jot_colours);
  // The marks are in the file before the question is answered.
  EXPECT_BYTES(s.file("ZEM-TODO.FIL"), marked);
  // A small y counts as no. The marks from the run above are still in the session's file, so two
  // Enters reach the question without marking anything again.
  for (const char* answer : {"N\r", "y\r", "\r"}) {
    SCOPED_TRACE(answer);
    r = run_jot(s, subtract_keys({"\r", "\r", answer}));
    EXPECT_ROWS(r.screen, 5, restarted, jot_colours);
    EXPECT_BYTES(s.file("ZEM-TODO.FIL"), marked);
    EXPECT_EQ(s.file("ZEMDON91.FIL"), "");
  }
}

TEST(Subtract, YAppendsTheTasksInRecordOrderAndBlanksThem) {
  Session s;
  s.put_file("ZEM-TODO.FIL", transfer_file());
  // A record already in the file has to stay in front of the new ones.
  const std::string earlier = done_record("XY", "MOVED BEFORE", "12-31-1990");
  s.put_file("ZEMDON91.FIL", earlier);
  Keys keys = subtract_keys(marking_answers);
  keys.push_back("Y\r");
  const auto r = run_jot(s, keys);
  EXPECT_ROWS(r.screen, 5, restarted, jot_colours);
  // The tasks arrive in the order 1, 3, 4, although 3 was typed before 1. Their date is the day of
  // the transfer, not the date of the task.
  EXPECT_BYTES(s.file("ZEMDON91.FIL"), earlier + done_record("JS", "ORDER PAPER", "03-05-1991") +
                                           done_record("JS", "CALL BOB", "03-05-1991") +
                                           done_record("JB", "EARLIER", "03-05-1991"));
  // Moved tasks leave blank records in their places, so the remaining task keeps its number 2.
  EXPECT_BYTES(s.file("ZEM-TODO.FIL"),
               task_file_of({TaskFixture{}, a_task("AB", "OTHER"), TaskFixture{}, TaskFixture{}}));
}

TEST(Subtract, TheDoneFileIsTheClockYearsAndATornTailIsReplaced) {
  struct Case {
    const char* name;
    int year;
    std::string before_91;
    std::string after_91;
    std::string after_92;
  };
  const std::string one = done_record("AB", "FIRST", "01-02-1991");
  const std::string two = done_record("CD", "SECOND", "02-03-1991");
  const std::string moved_91 = done_record("JS", "TASK 1", "03-05-1991");
  const std::string moved_92 = done_record("JS", "TASK 1", "03-05-1992");
  // In the first case the clock says 1992 and the file of 1991 must not change. In the second the
  // 50 bytes are less than a whole record, and the new record takes their place directly after the
  // two complete ones.
  const Case cases[] = {
      {"a new year starts a new file", 1992, one + two, one + two, moved_92},
      {"a torn tail after two records", 1991, one + two + std::string(50, 'Z'),
       one + two + moved_91, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.set_date(c.year, 3, 5);
    // The task is marked beforehand, so Enter for the sort code and Enter for the numbers lead
    // straight to the question.
    s.put_file("ZEM-TODO.FIL", completed(a_task("JS", "TASK 1")).bytes());
    s.put_file("ZEMDON91.FIL", c.before_91);
    run_jot(s, subtract_keys({"\r", "\r", "Y\r"}));
    EXPECT_BYTES(s.file("ZEMDON91.FIL"), c.after_91);
    EXPECT_BYTES(s.file("ZEMDON92.FIL"), c.after_92);
    EXPECT_BYTES(s.file("ZEM-TODO.FIL"), TaskFixture{}.bytes());
  }
}

// Three tasks marked as completed and one done record from before.
std::string three_completed_tasks() {
  std::string tasks;
  for (int i = 1; i <= 3; ++i)
    tasks += completed(a_task("JS", "TASK " + std::to_string(i))).bytes();
  return tasks;
}
// Stands in the done-file before the transfer, so a loss of older records would show as well.
const std::string earlier_done = done_record("AB", "EARLIER", "01-01-1991");

// Every task is in exactly one file: the first `moved` in the done-file after the earlier record,
// in order, and blank in the task file; the others still marked in the task file. No transfer is
// left to finish.
void expect_each_task_in_one_file(const Session& s, int moved) {
  std::string done = earlier_done;
  for (int i = 1; i <= moved; ++i)
    done += done_record("JS", "TASK " + std::to_string(i), "03-05-1991");
  const std::string tasks = three_completed_tasks();
  const auto blanked = static_cast<std::size_t>(moved) * desk::task_record_length;
  EXPECT_BYTES(s.file("ZEMDON91.FIL"), done);
  EXPECT_BYTES(s.file("ZEM-TODO.FIL"), std::string(blanked, ' ') + tasks.substr(blanked));
  EXPECT_FALSE(s.has_file("ZEM-TODO.JNL"));
}

// Every done record reaches the disk before the first task is blanked, and the tasks are blanked
// only then: a failure anywhere leaves each task in one file or, until the next start finishes
// the transfer, in both.
TEST(Subtract, AFailureDuringTheTransferIsFinishedAtTheNextStart) {
  using console::SystemCall;
  struct Case {
    const char* name;
    SystemCall call;
    const char* file;
    int error;
    int passing;  // calls on the file that succeed first
    const char* message;
    int in_done_file;  // tasks that reached the done-file
    int blanked;       // tasks blanked in the task file at the failure
  };
  const Case cases[] = {
      {"disk full at the second done record", SystemCall::write, "ZEMDON91.FIL", ENOSPC, 1,
       "Disk full", 1, 0},
      {"the done-file's flush refused", SystemCall::sync, "ZEMDON91.FIL", ENOSPC, 0, "Disk full", 3,
       0},
      {"the second blank record fails", SystemCall::write, "ZEM-TODO.FIL", EIO, 1,
       "Path/File access error", 3, 1},
      {"the task file's flush fails", SystemCall::sync, "ZEM-TODO.FIL", EIO, 0,
       "Path/File access error", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.put_file("ZEM-TODO.FIL", three_completed_tasks());
    s.put_file("ZEMDON91.FIL", earlier_done);
    {
      const console::ScopedFaultHook fault(console::fail_calls(c.call, c.error, c.passing, c.file));
      const auto r = run_jot(s, subtract_keys({"\r", "\r", "Y\r"}));
      EXPECT_TRUE(r.error_line.starts_with(c.message)) << r.error_line;
    }
    EXPECT_EQ((s.file("ZEMDON91.FIL").size() - earlier_done.size()) / desk::done_record_length,
              static_cast<std::size_t>(c.in_done_file));
    const auto blanked = static_cast<std::size_t>(c.blanked) * desk::task_record_length;
    EXPECT_BYTES(s.file("ZEM-TODO.FIL"),
                 std::string(blanked, ' ') + three_completed_tasks().substr(blanked));
    const auto restarted_pad = run_jot(s, {});
    EXPECT_EQ(restarted_pad.error_line, "");
    EXPECT_ROWS(restarted_pad.screen, 5, restarted, jot_colours);
    expect_each_task_in_one_file(s, c.in_done_file);
  }
}

// What the previous version wrote before moving records 1-3 behind the one done record there was.
constexpr std::string_view intent_of_the_previous_version =
    "SUBTRACT\nYEAR 91\nFIRST 2\nTASKS 1 2 3\nEND\n";

// Its marks may never have reached the disk: the next start blanks the task whose done record
// arrived all the same, and only that one.
TEST(Subtract, AnIntentFileOfThePreviousVersionIsFinishedWhetherTheMarksArrivedOrNot) {
  struct Case {
    const char* name;
    std::string tasks;
  };
  for (const auto& [name, tasks] : {Case{"marks on the disk", three_completed_tasks()},
                                    Case{"marks lost", numbered_tasks(3)}}) {
    SCOPED_TRACE(name);
    Session s;
    const std::string done = earlier_done + done_record("JS", "TASK 1", "03-05-1991");
    s.put_file("ZEM-TODO.FIL", tasks);
    s.put_file("ZEMDON91.FIL", done);
    s.put_file("ZEM-TODO.JNL", std::string(intent_of_the_previous_version));
    EXPECT_EQ(run_jot(s, {}).error_line, "");
    EXPECT_BYTES(s.file("ZEM-TODO.FIL"),
                 TaskFixture{}.bytes() + tasks.substr(desk::task_record_length));
    EXPECT_BYTES(s.file("ZEMDON91.FIL"), done);
    EXPECT_FALSE(s.has_file("ZEM-TODO.JNL"));
  }
}

// An intent file that does not read as one of a transfer is removed; nothing else changes.
TEST(Subtract, AnIntentFileThatDoesNotReadIsRemovedAndChangesNothing) {
  const std::string transfer = "SUBTRACT\nYEAR 91\nFIRST 2\n";
  const struct {
    const char* name;
    std::string intent;
  } cases[] = {
      {"another change", "ADD 7\nEND\n"},
      {"a year of three digits", "SUBTRACT\nYEAR 991\nFIRST 2\nTASKS 1\nEND\n"},
      {"a record past the end", transfer + "TASKS 1 4\nEND\n"},
      {"an odd number of digits", transfer + "TASK 1 " + std::string(171, '2') + "\nEND\n"},
      {"a letter that is no digit", transfer + "TASK 1 " + std::string(172, 'G') + "\nEND\n"},
      {"fields cut short", transfer + "TASK 1 4A53\nEND\n"},
      {"a task without its fields", transfer + "TASK 1\nEND\n"},
  };
  const std::string done = earlier_done + done_record("JS", "TASK 1", "03-05-1991");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.put_file("ZEM-TODO.FIL", three_completed_tasks());
    s.put_file("ZEMDON91.FIL", done);
    s.put_file("ZEM-TODO.JNL", c.intent);
    EXPECT_EQ(run_jot(s, {}).error_line, "");
    EXPECT_BYTES(s.file("ZEM-TODO.FIL"), three_completed_tasks());
    EXPECT_BYTES(s.file("ZEMDON91.FIL"), done);
    EXPECT_FALSE(s.has_file("ZEM-TODO.JNL"));
  }
}

// The intent file records each task as it stood when the transfer began: a task that no longer
// holds it (here its date) is not the task its done record was made from, and stays.
TEST(Subtract, TheNextStartBlanksOnlyTheTaskTheIntentFileRecorded) {
  Session s;
  s.put_file("ZEM-TODO.FIL", three_completed_tasks());
  s.put_file("ZEMDON91.FIL", earlier_done);
  {
    const console::ScopedFaultHook full(
        console::fail_calls(console::SystemCall::write, ENOSPC, 0, "ZEMDON91.FIL"));
    run_jot(s, subtract_keys({"\r", "\r", "Y\r"}));
  }
  ASSERT_TRUE(s.has_file("ZEM-TODO.JNL"));
  const std::string tasks = completed(a_task("JS", "TASK 1", "041591", " 10415")).bytes() +
                            three_completed_tasks().substr(desk::task_record_length);
  const std::string done = earlier_done + done_record("JS", "TASK 1", "03-05-1991");
  s.put_file("ZEM-TODO.FIL", tasks);
  s.put_file("ZEMDON91.FIL", done);
  EXPECT_EQ(run_jot(s, {}).error_line, "");
  EXPECT_BYTES(s.file("ZEM-TODO.FIL"), tasks);
  EXPECT_BYTES(s.file("ZEMDON91.FIL"), done);
  EXPECT_FALSE(s.has_file("ZEM-TODO.JNL"));
}

}  // namespace
}  // namespace jot
