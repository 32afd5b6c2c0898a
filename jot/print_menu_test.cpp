// PRINT: the red menu, the scratch-pad printout with its note lines and pages, the done-file on
// the screen with its pauses and on the printer with its counter and pages, and a failing printer.
#include <gtest/gtest.h>

#include <cerrno>

#include "console/console.h"
#include "console/fault_injection.h"
#include "jot/jot_testing.h"

namespace jot {
namespace {

using console::testing::Keys;
using console::testing::Legend;
using console::testing::Session;
using testing::a_task;
using testing::done_record;
using testing::menu_row_exit;
using testing::menu_waiting;
using testing::padded;
using testing::run_jot;
using testing::task_file_of;
using testing::TaskFixture;

// The letters used in the expected rows. The letter r is the white on red that the menu box and
// the pauses of the done-file display use.
const Legend colours = {
    {'g', console::testing::colour(2, 0)}, {'w', console::testing::colour(15, 0)},
    {'b', console::testing::colour(0, 3)}, {'r', console::testing::colour(15, 4)},
    {'h', console::testing::colour(0, 7)},
};
// The menu back on row 5, after a restart or a return to the menu.
const std::string restarted = std::string(menu_waiting);

// Takes text instead of a single char because the frame glyphs are several bytes long in UTF-8.
std::string repeated(std::string_view text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

std::string right_aligned(int n, std::size_t width) {
  const std::string digits = std::to_string(n);
  // A number wider than the field gets no blanks. Without the test the unsigned subtraction would
  // wrap round to a huge length.
  return std::string(width > digits.size() ? width - digits.size() : 0, ' ') + digits;
}

// The first four lines of the scratch-pad printout on the sessions' date.
std::string heading(const std::string& filter) {
  return "\r\nSCRATCH PAD                            NOTES FOR " + filter + std::string(28, ' ') +
         "03-05-1991\r\n" + std::string(90, '=') + "\r\n\r\n";
}

// The closing lines: a rule, five ruled note lines each with an empty one, the form feed.
std::string closing() {
  // One underscore and 44 pairs give 89 characters, as in the note lines of the printout.
  const std::string rule = "_" + repeated(" _", 44);
  return "\r\n" + std::string(90, '=') + "\r\n" +
         repeated(rule + "\r\n" + std::string(89, ' ') + "\r\n", 5) + "\f\r\n";
}

TEST(PrintMenu, TheRedBoxAsksForAChoice) {
  Session s;
  const auto r = run_jot(s, {"P"});
  // Nineteen blanks put the border in column 20, and the text is padded to the 39 columns inside
  // the box.
  const auto box_row = [](std::string_view inside) {
    return std::string(19, ' ') + "{r:║" + padded(inside, 39) + "║}|\n";
  };
  const std::string double_rule = repeated("═", 39);
  // Row 5 is blank but still green, because it is wiped before the red is set. The caret marks the
  // cursor and takes no column of its own: 1 + 14 + 24 blanks and letters fill the 39 inside. The
  // last seven rows, 18 to 24, are empty.
  EXPECT_ROWS(r.screen, 5,
              "{g:" + std::string(79, ' ') + "}|\n" + "|*2\n" + std::string(19, ' ') + "{r:╔" +
                  double_rule + "╗}|\n" + box_row("        PRINT SCRATCH PAD - MENU") +
                  std::string(19, ' ') + "{r:╟" + repeated("─", 39) + "╢}|\n" +
                  box_row(" (1)  PRINT SCRATCH PAD") + box_row(" (2)  DISPLAY DONE-FILE") +
                  box_row(" (3)  PRINT DONE-FILE") + box_row("") + box_row("") +
                  std::string(19, ' ') + "{r:║ YOUR CHOICE:  ^" + std::string(24, ' ') + "║}|\n" +
                  std::string(19, ' ') + "{r:╚" + double_rule + "╝}|\n" + "|*7\n",
              colours);
}

TEST(PrintMenu, AnyOtherChoiceRestartsAndPrintsNothing) {
  // The longer answers contain a valid digit, which shows that the whole text is compared and not
  // its first character.
  for (const char* choice : {"\r", "4\r", "x\r", "12\r", " 1 2\r"}) {
    SCOPED_TRACE(choice);
    Session s;
    const auto r = run_jot(s, {"P", choice});
    EXPECT_ROWS(r.screen, 5, restarted, colours);
    // The printer's file does not even exist, so the printer was not opened.
    EXPECT_FALSE(s.has_file("LPT1.PRN"));
  }
}

TEST(PrintMenu, TheScratchPadPrintoutHasItsHeadingTasksAndNoteLines) {
  Session s;
  // The two lengths lie on either side of the limit for printing a date. The closing E shows that
  // the 65th character is printed too.
  const std::string task_66(66, 'S'), task_65 = std::string(64, 'F') + "E";
  // The filter J takes JS and JB, as it needs to match just the start of the initials. AB, the
  // empty record and the task that begins with five blanks drop out, so the printed numbers are 1,
  // 3, 4 and 7: record numbers, not a running count.
  s.put_file("ZEM-TODO.FIL",
             task_file_of({a_task("JS", "ORDER PAPER", "061590", " 10615"), a_task("AB", "OTHER"),
                           a_task("JS", task_66, "010291", " 10102"), a_task("JB", "NO DATE"),
                           TaskFixture{}, a_task("JS", "     HIDDEN"),
                           a_task("JS", task_65, "010291", " 10102")}));
  const auto r = run_jot(s, {"P", "1\r", "J\r"});
  EXPECT_BYTES(s.printer(), heading("J") + "  1-ORDER PAPER [06-15-90] \r\n" + "  3-" + task_66 +
                                "\r\n" + "  4-NO DATE\r\n" + "  7-" + task_65 + " [01-02-91] \r\n" +
                                closing());
  EXPECT_ROWS(r.screen, 5, restarted, colours);
}

TEST(PrintMenu, ALongSortCodeCarriesTheDateOntoTheNextLine) {
  Session s;
  // Twenty letters push the ten-character date past the end of the printer's line, and it moves
  // down whole. No task file is put in place, so the closing lines follow the heading directly.
  const std::string filter = "ABCDEFGHIJKLMNOPQRST";
  run_jot(s, {"P", "1\r", filter + "\r"});
  EXPECT_BYTES(s.printer(), "\r\nSCRATCH PAD                            NOTES FOR " + filter +
                                std::string(28, ' ') + "\r\n03-05-1991\r\n" + std::string(90, '=') +
                                "\r\n\r\n" + closing());
}

TEST(PrintMenu, PrintoutPagesHold54TaskLinesFirstThen59) {
  Session s;
  std::string tasks, lines;
  // 54 and 59 make 113, so the 114th task is the single line of a third page.
  for (int i = 1; i <= 114; ++i) {
    tasks += a_task("JS", "T").bytes();
    lines += right_aligned(i, 3) + "-T\r\n";
    // The count runs from 6 to 60 over the first 54 lines, then from 1 to 60 over the next 59.
    if (i == 54 || i == 113) lines += "\f\r\n";
  }
  s.put_file("ZEM-TODO.FIL", tasks);
  run_jot(s, {"P", "1\r", "\r"});
  EXPECT_BYTES(s.printer(), heading("") + lines + closing());
}

TEST(PrintMenu, CodesAfterChoiceOneShowsTheSummaryAndPrintsNothing) {
  Session s;
  s.put_file("ZEM-TODO.FIL", a_task("JS", "ORDER PAPER").bytes());
  const auto r = run_jot(s, {"P", "1\r", "CODES\r"});
  // The summary starts on row 1, in place of the frame.
  EXPECT_TRUE(r.row(1).starts_with("CODE        NUMBER"));
  EXPECT_EQ(s.printer(), "");
}

// Records of the done-file display test: two-letter, eight-letter and empty initials.
std::string three_done_records() {
  // The lengths 2, 8 and 0 test how the initials narrow the task on the screen. The 70 X are
  // longer than the widest task shown.
  return done_record("JS", "ORDER PAPER", "03-05-1991") +
         done_record("ABCDEFGH", std::string(70, 'X'), "01-02-1991") +
         done_record("", "NO INITIALS", "02-02-1991");
}

TEST(PrintMenu, TheDoneFileDisplayShowsOneLinePerRecord) {
  Session s;
  s.put_file("ZEMDON91.FIL", three_done_records());
  auto r = run_jot(s, {"P", "2\r", "\r"});
  // Eight initials leave 60 - 8 = 52 characters for the task. The other two lines show 54, eleven
  // letters and 43 blanks. Fifteen empty rows then lead from row 9 to the pause on row 24.
  EXPECT_ROWS(r.screen, 5,
              "{w:" + std::string(29, ' ') + "}{w:SORT CODE: }{b:          }|\n" +
                  "{w:[03-05-1991] - [JS]-ORDER PAPER" + std::string(43, ' ') + "  }|\n" +
                  "{w:[01-02-1991] - [ABCDEFGH]-" + std::string(52, 'X') + "  }|\n" +
                  "{w:[02-02-1991] - []-NO INITIALS" + std::string(43, ' ') + "  }|\n" + "|*15\n" +
                  std::string(29, ' ') + "{r:[CR] TO CONTINUE... }^|\n",
              colours);
  // J leaves out both ABCDEFGH and the record without initials.
  r = run_jot(s, {"P", "2\r", "J\r"});
  EXPECT_ROWS(r.screen, 6, "[03-05-1991] - [JS]-ORDER PAPER|\n|\n");
  // The second Enter answers the closing pause and brings the menu back.
  r = run_jot(s, {"P", "2\r", "\r", "\r"});
  EXPECT_ROWS(r.screen, 5, restarted, colours);
  EXPECT_BYTES(s.file("ZEMDON91.FIL"), three_done_records());
}

TEST(PrintMenu, TheDoneFileDisplayPausesAfterEvery17Lines) {
  struct Case {
    int records;
    std::string second_page;
  };
  const std::string pause = std::string(29, ' ') + "[CR] TO CONTINUE... |\n";
  // With 18 records the second page has one line, then empty rows 7 to 23. With 17 it has none,
  // and the closing pause still comes.
  const Case cases[] = {
      {18,
       "[03-05-1991] - [JS]-TASK 18|\n"
       "|*17\n" +
           pause},
      {17, "|*18\n" + pause},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    Session s;
    std::string records, first_page;
    for (int i = 1; i <= c.records; ++i) {
      records += done_record("JS", "TASK " + std::to_string(i), "03-05-1991");
      if (i <= 17) first_page += "[03-05-1991] - [JS]-TASK " + std::to_string(i) + "|\n";
    }
    s.put_file("ZEMDON91.FIL", records);
    auto r = run_jot(s, {"P", "2\r", "\r"});
    // The 17 lines fill rows 6 to 22, row 23 stays empty and the pause is on row 24.
    EXPECT_ROWS(r.screen, 6, first_page + "|\n" + pause);
    // A run starts from the menu again, so the keys of the first page are repeated and one more
    // Enter turns it.
    r = run_jot(s, {"P", "2\r", "\r", "\r"});
    EXPECT_ROWS(r.screen, 6, c.second_page);
  }
}

TEST(PrintMenu, TheDoneFileReportsOpenTheClockYearsFileCreatingItEmpty) {
  Session s;
  s.set_date(1992, 1, 2);
  // Holds records that would be listed if the wrong year were opened.
  s.put_file("ZEMDON91.FIL", three_done_records());
  const auto r = run_jot(s, {"P", "2\r", "\r"});
  EXPECT_ROWS(r.screen, 6, "|*18\n" + std::string(29, ' ') + "[CR] TO CONTINUE... |\n");
  EXPECT_TRUE(s.has_file("ZEMDON92.FIL"));
  EXPECT_EQ(s.file("ZEMDON92.FIL"), "");
  EXPECT_BYTES(s.file("ZEMDON91.FIL"), three_done_records());
}

TEST(PrintMenu, TheDoneFilePrintoutCountsEveryRecordAndPrintsTheMatchingOnes) {
  Session s;
  // The cut at 54 characters falls just after the first letter of EXTRA.
  const std::string task_70 = std::string(53, 'L') + "EXTRA AT THE END";
  s.put_file("ZEMDON91.FIL", done_record("JS", "ORDER PAPER", "03-05-1991") +
                                 done_record("AB", "OTHER", "01-02-1991") +
                                 done_record("JB", task_70, "  -05-1991"));
  const auto r = run_jot(s, {"P", "3\r", "J\r"});
  // The number in front is the record's own, so the skipped second record leaves a gap. The last
  // record has a blank month: its date and brackets are missing, but the two blanks before them
  // are there.
  EXPECT_BYTES(s.printer(), "   1-[JS]-ORDER PAPER  [03-05-1991]\r\n   3-[JB]-" +
                                task_70.substr(0, 54) + "  \r\n");
  // The number has overwritten the # of the text.
  EXPECT_ROWS(r.screen, 10, "   NOW PRINTING RECORD   3|\n");
  EXPECT_ROWS(r.screen, 23, "[CR] TO CONTINUE... ^|\n|\n");
}

TEST(PrintMenu, DoneFilePrintoutPagesHold49LinesFirstThen54AndEndWithoutAFormFeed) {
  Session s;
  std::string records, lines;
  // 49 and 54 make 103, so the last record stands alone on a third page, and nothing follows it.
  for (int i = 1; i <= 104; ++i) {
    records += done_record("JS", "T", "03-05-1991");
    lines += right_aligned(i, 4) + "-[JS]-T  [03-05-1991]\r\n";
    if (i == 49 || i == 103) lines += "\f\r\n";
  }
  s.put_file("ZEMDON91.FIL", records);
  const auto r = run_jot(s, {"P", "3\r", "\r", "\r"});
  // The whole output is compared, which also shows that this report has no heading and no note
  // lines.
  EXPECT_BYTES(s.printer(), lines);
  EXPECT_ROWS(r.screen, 5, restarted, colours);
}

TEST(PrintMenu, AFailingPrinterEndsTheProgramAndKeepsEveryTaskChange) {
  using console::SystemCall;
  struct Case {
    SystemCall call;
    int error;
    const char* message;
  };
  const Case cases[] = {
      {SystemCall::printer_open, ENOENT, "Device fault"},
      {SystemCall::printer_write, EIO, "Device I/O error"},
  };
  // The expected record after the failure: the same task, now marked for deletion.
  TaskFixture marked = a_task("JS", "ORDER PAPER");
  marked.delete_mark = "Y ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Session s;
    s.put_file("ZEM-TODO.FIL", a_task("JS", "ORDER PAPER").bytes());
    // Made anew for each case and gone at its end, so one case's fault does not reach the next.
    const console::ScopedFaultHook fault(console::fail_calls(c.call, c.error));
    // First E marks record 1 for deletion and -1 leaves the list. Then PRINT is started for all
    // sort codes and meets the fault, so the change is older than the failure.
    const auto r = run_jot(s, {"E", "\r", "1\r", "-1\r", "P", "1\r", "\r"});
    EXPECT_TRUE(r.error_line.starts_with(c.message)) << r.error_line;
    // The mark must already be in the file when the program ends with the error.
    EXPECT_BYTES(s.file("ZEM-TODO.FIL"), marked.bytes());
  }
}

}  // namespace
}  // namespace jot
