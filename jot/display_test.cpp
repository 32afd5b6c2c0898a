// DISPLAY: the sort-code prompt, the list lines and pages, and the record numbers typed at the
// page and final prompts.
#include <gtest/gtest.h>

#include <algorithm>

#include "jot/jot_testing.h"

namespace jot {
namespace {

using console::testing::Keys;
using console::testing::Session;
using testing::a_task;
using testing::frame_rows;
using testing::jot_colours;
using testing::menu_row_exit;
using testing::run_jot;
using testing::task_file_of;
using testing::TaskFixture;

// With eight initials and a date, these 60 characters are cut to 57 - 8 = 49, so the listed text
// ends at the fifth I.
const std::string sixty_characters = "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ";

// Records 1-8: initials J, JS, JB and js, with and without dates, a blank record, a task hidden by
// five leading blanks, and a task without initials.
std::string mixed_tasks() {
  // The order matters, because the tests name these records by number. Records 4 and 5 are listed
  // under no sort code, yet they count towards the eight that a typed number may reach.
  return task_file_of({
      a_task("JS", "ORDER PAPER", "031591", " 10315"),
      a_task("JB", "CALL THE PRINTER"),
      a_task("js", "lower", "010191", " 10101"),
      TaskFixture{},
      a_task("JS", "     HIDDEN"),
      a_task("JOHNSMIT", sixty_characters, "122590", " 1225"),
      a_task("J", "    FOUR BLANKS"),
      a_task("", "NO INITIALS"),
  });
}

// n tasks of the initials AB, numbered in their task text.
std::string numbered_tasks(int n) {
  std::string bytes;
  for (int i = 1; i <= n; ++i) {
    // The zero before a single digit keeps every task text equally long, so the expected lines
    // differ only in their numbers.
    bytes += a_task("AB", "TASK " + std::string(i < 10 ? "0" : "") + std::to_string(i)).bytes();
  }
  return bytes;
}

// The two prompts as they wait for a record number, the cursor after them.
const std::string final_prompt_row = "{w:# TO EDIT OR [CR] TO CONTINUE: }^|";
const std::string page_prompt_row = "{w:REC# TO EDIT OR -1 FOR CALENDAR OR [CR] TO CONTINUE: }^|";

// The script stops at the prompt, so the screen is checked while the program waits, with the
// cursor at the start of the empty ten-character field.
TEST(Display, SortCodePromptReplacesTheMenuBar) {
  Session s;
  const auto r = run_jot(s, {"D"});
  EXPECT_ROWS(r.screen, 1, std::string(frame_rows) + R"(
                             {w:SORT CODE: }{b:^          }|
|*20
)",
              jot_colours);
}

// J selects records 1, 2, 6 and 7, but not the lower-case js. A line without a date runs to column
// 75 whatever its initials: 7 + 2 + 66 for JB, 7 + 1 + 67 for J. The four lines and 13 empty rows
// fill rows 6 to 22, which puts the final prompt on row 23.
TEST(Display, ListsMatchingTasksInTheLineFormat) {
  Session s;
  s.put_file("ZEM-TODO.FIL", mixed_tasks());
  const auto r = run_jot(s, {"D", "J\r"});
  EXPECT_ROWS(r.screen, 1, std::string(frame_rows) + R"(
                             {w:SORT CODE: }{b:J         }|
{w:  1-(JS)-ORDER PAPER [03-15-91] }|
{w:  2-(JB)-CALL THE PRINTER                                                  }|
{w:  6-(JOHNSMIT)-ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHI [12-25-90] }|
{w:  7-(J)-    FOUR BLANKS                                                    }|
|*13
)" + final_prompt_row + R"(
|*2
)",
              jot_colours);
}

TEST(Display, ALongTaskWithADateIsCutBeforeItsDate) {
  const std::string tasks = "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT";
  struct Case {
    const char* name;
    TaskFixture task;
    std::string line;
  };
  // The cut starts at 57 characters and takes the initials into account: 57 - 2 = 55 and 57 - 10 =
  // 47. Both cut lines therefore reach column 64 before the date, while a task of 56 characters
  // keeps its full length and reaches column 65.
  const Case cases[] = {
      {"56 characters shown whole", a_task("JS", tasks.substr(0, 56), "031591", " 10315"),
       "  1-(JS)-" + tasks.substr(0, 56) + " [03-15-91] "},
      {"57 characters cut to 57 less the initials",
       a_task("JS", tasks.substr(0, 57), "031591", " 10315"),
       "  1-(JS)-" + tasks.substr(0, 55) + " [03-15-91] "},
      {"57 characters after ten initials", a_task("JOHNSMITHX", tasks.substr(0, 57), "031591"),
       "  1-(JOHNSMITHX)-" + tasks.substr(0, 47) + " [03-15-91] "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.put_file("ZEM-TODO.FIL", c.task.bytes());
    const auto r = run_jot(s, {"D", "\r"});
    EXPECT_ROWS(r.screen, 6, "{w:" + c.line + "}|\n", jot_colours);
  }
}

// Matching respects case, so codes in lower case does not open the summary but lists nothing. A
// sort code of eleven characters cannot match a ten-character field, not even one that starts the
// same way.
TEST(Display, SortCodeSelectsByLeadingCharacters) {
  struct Case {
    const char* name;
    std::string typed;
    std::string lines;
  };
  const Case cases[] = {
      {"empty code lists every shown task", "\r", R"(
{w:  1-(JS)-ORDER PAPER [03-15-91] }|
{w:  2-(JB)-CALL THE PRINTER                                                  }|
{w:  3-(js)-lower [01-01-91] }|
{w:  6-(JOHNSMIT)-ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHI [12-25-90] }|
{w:  7-(J)-    FOUR BLANKS                                                    }|
{w:  8-()-NO INITIALS                                                         }|
)"},
      {"trailing blank dropped", "JS \r", "{w:  1-(JS)-ORDER PAPER [03-15-91] }|"},
      {"lower case", "js\r", "{w:  3-(js)-lower [01-01-91] }|"},
      {"lower-case codes is a sort code", "codes\r", ""},
      {"longer than the field", "JOHNSMIT123\r", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.put_file("ZEM-TODO.FIL", mixed_tasks());
    const auto r = run_jot(s, {"D", c.typed});
    // Each expected line ends in one bar, so the bars count the lines, and the rest of the 17 list
    // rows must be empty: six lines leave 11.
    const int lines = static_cast<int>(std::count(c.lines.begin(), c.lines.end(), '|'));
    EXPECT_ROWS(r.screen, 6,
                c.lines + "\n|*" + std::to_string(17 - lines) + "\n" + final_prompt_row,
                jot_colours);
  }
}

// The page prompt comes as soon as row 22 is filled, before the program looks for another task.
// With exactly 17 tasks, Enter therefore leads to an empty page with the final prompt.
TEST(Display, SeventeenTasksFillOnePageAndEnterShowsAnEmptyLastPage) {
  Session s;
  s.put_file("ZEM-TODO.FIL", numbered_tasks(17));
  auto r = run_jot(s, {"D", "AB\r"});
  EXPECT_ROWS(r.screen, 6, R"(
{w:  1-(AB)-TASK 01                                                           }|
)",
              jot_colours);
  EXPECT_ROWS(r.screen, 22, R"(
{w: 17-(AB)-TASK 17                                                           }|
|
)" + page_prompt_row + "\n|",
              jot_colours);

  // This is a second run from the start on the same session's file, not a continuation of the
  // first.
  r = run_jot(s, {"D", "AB\r", "\r"});
  EXPECT_ROWS(r.screen, 6, "|*17\n" + final_prompt_row + "\n|", jot_colours);
}

// The first page must be blanked before the 18th task is written at row 6, or the old lines would
// remain in the 16 rows below it.
TEST(Display, EighteenthTaskStandsAloneOnTheSecondPage) {
  Session s;
  s.put_file("ZEM-TODO.FIL", numbered_tasks(18));
  const auto r = run_jot(s, {"D", "\r", "\r"});
  EXPECT_ROWS(r.screen, 6,
              R"(
{w: 18-(AB)-TASK 18                                                           }|
|*16
)" + final_prompt_row +
                  "\n|",
              jot_colours);
}

// Twenty tasks are needed here, since -1 restarts only at the page prompt and a shorter list would
// never reach it.
TEST(Display, MinusOneAtThePagePromptRestartsTheScratchPad) {
  Session s;
  s.put_file("ZEM-TODO.FIL", numbered_tasks(20));
  const auto r = run_jot(s, {"D", "\r", "-1\r"});
  EXPECT_ROWS(r.screen, 1, std::string(frame_rows) + std::string(menu_row_exit) + "|*20\n",
              jot_colours);
  EXPECT_BYTES(s.file("ZEM-TODO.FIL"), numbered_tasks(20));
}

// Six listed tasks do not fill a page, so the first prompt met is the final one, where an empty
// answer goes back to the menu.
TEST(Display, EmptyAnswerAtTheFinalPromptReturnsToTheMenu) {
  Session s;
  s.put_file("ZEM-TODO.FIL", mixed_tasks());
  const auto r = run_jot(s, {"D", "\r", "\r"});
  EXPECT_ROWS(r.screen, 1, std::string(frame_rows) + std::string(menu_row_exit) + "|*20\n",
              jot_colours);
}

TEST(Display, RecordNumberOutsideTheFileRingsAndAsksAgain) {
  struct Case {
    const char* answer;
    bool at_page_prompt;
  };
  // Eight records make 9 the first number too high, and twenty make it 21. 0.4 becomes 0 and is
  // refused, 1E30 is far out of range but must not fail, and -1 is refused at the final prompt
  // because that prompt does not offer it.
  const Case cases[] = {
      {"0", false},   {"-1", false}, {"9", false}, {"ABC", false}, {"1E30", false},
      {"0.4", false}, {"0", true},   {"21", true}, {"X", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + (c.at_page_prompt ? " at the page prompt" : ""));
    Session s;
    // Eight records end on the first page, twenty fill it.
    const std::string file = c.at_page_prompt ? numbered_tasks(20) : mixed_tasks();
    s.put_file("ZEM-TODO.FIL", file);
    const auto r = run_jot(s, {"D", "\r", std::string(c.answer) + "\r"});
    EXPECT_TRUE(r.script_ended);
    EXPECT_EQ(r.beeps, 1);
    const int row = c.at_page_prompt ? 24 : 23;
    // The prompt must stand alone with the cursor behind it, which shows that the refused answer
    // was wiped from the row.
    EXPECT_ROWS(r.screen, row, c.at_page_prompt ? page_prompt_row : final_prompt_row, jot_colours);
    EXPECT_BYTES(s.file("ZEM-TODO.FIL"), file);
  }
}

TEST(Display, RecordNumberOpensThatRecordInTheFormEvenOutsideTheList) {
  struct Case {
    Keys keys;
    std::string initials_row;
  };
  // A number is checked against the whole file of 25 records, not against the list. Record 4 is
  // blank and not listed under JS, 2.5 opens record 2, and blanks around 8 are ignored. Record 22
  // is typed at the first page prompt, when the list has got no further than record 19.
  const Case cases[] = {
      {{"D", "JS\r", "4\r"}, "{w:INITIALS:}{b:          }|"},
      {{"D", "JS\r", "2.5\r"}, "{w:INITIALS:}{b:JB        }|"},
      {{"D", "\r", " 8 \r"}, "{w:INITIALS:}{b:          }|"},
      {{"D", "\r", "22\r"}, "{w:INITIALS:}{b:AB        }|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.back());
    Session s;
    s.put_file("ZEM-TODO.FIL", mixed_tasks() + numbered_tasks(17));
    const auto r = run_jot(s, c.keys);
    EXPECT_ROWS(r.screen, 5, "|*3\n" + c.initials_row + "\n|*16\n", jot_colours);
    EXPECT_EQ(r.beeps, 0);
  }
}

TEST(Display, StrayBytesInTheFileNeitherFailNorChangeRecords) {
  Session s;
  std::string odd = a_task("J", "").bytes();
  odd.replace(1, 4, std::string("\0\x01\x0D\xFF", 4));
  odd.replace(10, 11, "\x07\x0A\x0D\x1B\xC9\xFEHIGH!");
  odd.replace(80, 6, std::string(6, '\0'));
  const std::string two_records = odd + std::string(desk::task_record_length, '\0');
  s.put_file("ZEM-TODO.FIL", two_records + std::string(60, '\xFE'));
  const auto r = run_jot(s, {"D", "\r", "3\r", "\r", "A", "N\r", "NEW\r", "\r", "D", "CODES\r"});
  EXPECT_EQ(r.error_line, "");
  EXPECT_TRUE(r.script_ended);
  EXPECT_EQ(r.beeps, 1);
  EXPECT_BYTES(s.file("ZEM-TODO.FIL"), two_records + a_task("N", "NEW").bytes());
  EXPECT_EQ(r.row(5).substr(0, 18), "TOTAL RECORDS= 3  ");
}

}  // namespace
}  // namespace jot
