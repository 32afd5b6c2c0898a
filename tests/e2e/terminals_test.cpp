// The real programs in tmux on the terminals users have: the terminal types they meet and the key
// sequences each sends, windows of 24 rows and smaller ones, a terminal closed under the program,
// and termination signals in the middle of a long report. After each the terminal is back in its
// line mode and the data files are whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/terminal_keys.h"
#include "tests/e2e/tmux.h"
#include "tests/process/desk_files.h"
#include "tests/process/printer_pipe.h"
#include "tests/process/runner_process.h"

namespace zem::e2e {
namespace {

const std::string f2 = "F2";
constexpr const char* jot_menu_bar =
    "   EXIT      DISPLAY      ADD     LATE LIST    ERASE      PRINT     SUBTRACT";

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string missing = missing_tools(); !missing.empty()) FAIL() << missing;
  }
};

// A calendar in the program's folder that ends at once, so that the launcher's terminal check
// follows straight after the program left.
void put_calendar_that_ends(const TmuxRun& run) {
  const auto calendar = run.work_dir() / "ZEM";
  std::ofstream(calendar) << "#!/bin/sh\nexit 0\n";
  ::chmod(calendar.c_str(), 0755);
}

using TerminalTypes = TmuxTest;

TEST_F(TerminalTypes, EachShowsTheScratchPadFrameAndMenuAndLeavesTheTerminalInLineMode) {
  struct Case {
    const char* term;
    int bright_white;  // how PC colour 15 arrives: a colour of its own, or 7 in bold
    bool bold;
  };
  const Case cases[] = {
      {"xterm-256color", 15, false},
      {"screen", 7, true},
      {"linux", 7, true},
      {"xterm-color", 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    TmuxRun run(built("zemjot"), {.term = c.term});
    put_calendar_that_ends(run);
    run.start();
    ASSERT_TRUE(run.wait_for_text("[ESC] FOR CALENDAR")) << run.screen();
    const std::vector<std::string> rows = run.rows();
    ASSERT_GE(rows.size(), 5u) << run.screen();
    EXPECT_EQ(rows[0], "╔" + repeated("═", 78) + "╗");
    EXPECT_EQ(rows[1],
              "║SCRATCH PAD           USE FOR MEETINGS AND STAFF ASSIGNMENTS        03-05-1991║");
    EXPECT_EQ(rows[3], "╚" + repeated("═", 78) + "╝");
    EXPECT_TRUE(rows[4].starts_with(jot_menu_bar)) << rows[4];
    const std::vector<StyledRow> styled = run.styled_rows();
    ASSERT_GE(styled.size(), 5u);
    ASSERT_GE(styled[4].size(), 12u);
    const StyledCell& title = styled[1][1];
    EXPECT_EQ(title.foreground, c.bright_white);
    EXPECT_EQ(title.bold, c.bold);
    EXPECT_EQ(title.background, 4);
    EXPECT_EQ(styled[4][0].foreground, 0);  // EXIT highlighted, black on light grey
    EXPECT_EQ(styled[4][0].background, 7);
    EXPECT_EQ(styled[4][11].foreground, 2);  // the rest of the bar green on black
    EXPECT_EQ(styled[4][11].background, 0);
    run.send_keys({"Escape"});
    EXPECT_EQ(run.wait_for_exit(), 0);
    EXPECT_TRUE(in_line_mode(run.terminal_settings_after())) << run.terminal_settings_after();
  }
}

// The scratch pad's and the address book's files for the tests of this file.
void put_two_tasks(const std::filesystem::path& dir) {
  put_file(dir / "ZEM-TODO.FIL", task_record("JS", "ORDER PAPER", "031591", false) +
                                     task_record("MK", "BOOK THE ROOM", "031891", true));
}

std::string person_name(int record) {
  char name[16];
  std::snprintf(name, sizeof name, "NAME%04d", record);
  return name;
}

// People in name order, the index in the same order.
void put_people(const std::filesystem::path& dir, int count) {
  std::string addresses, index, comments;
  for (int record = 1; record <= count; ++record) {
    addresses += person_record("FIRST", person_name(record), "S1");
    index += index_entry(record);
    comments += std::string(comment_length, ' ');
  }
  put_file(dir / "ZEMADRS.FIL", addresses);
  put_file(dir / "ZEMSORT.FIL", index);
  put_file(dir / "ZEMCOMMT.FIL", comments);
}

// What a fresh start in the folder shows first, on the headless runner.
std::string first_screen_of_next_start(const std::filesystem::path& dir,
                                       const std::string& program) {
  RunnerProcess next(dir, {program});
  next.close_keyboard();
  const std::optional<ShownScreen> shown = next.next_screen();
  EXPECT_EQ(next.wait_for_end(), 0) << next.error_output();
  return shown ? shown->rows : "";
}

// Closes the program's pane, as a terminal window closed under it; a second window keeps the
// tmux server for the run's own clean-up.
void close_the_terminal(const TmuxRun& run) {
  const std::string tmux =
      "tmux -S '" + (run.work_dir().parent_path() / "tmux.socket").string() + "' ";
  ASSERT_EQ(std::system((tmux + "new-window -d -t e2e 'sleep 600'").c_str()), 0);
  ASSERT_EQ(std::system((tmux + "kill-pane -t e2e:0.0").c_str()), 0);
}

using ClosedTerminal = TmuxTest;

TEST_F(ClosedTerminal, EndsTheProgramInTheMiddleOfAFormWithItsFilesWhole) {
  struct Case {
    const char* program;
    const char* ready;                 // shown when the program waits in its first screen
    std::vector<std::string> to_form;  // the keys that open a form
    const char* form;                  // shown by the form
    const char* menu;                  // shown by the first screen of the next start
  };
  const Case cases[] = {
      {"zemjot", "[ESC] FOR CALENDAR", {"A"}, "INITIALS:", jot_menu_bar},
      {"zemadrs", "[F10] FOR HELP", {f2}, "FIRST NAME:", "[CR] TO RETURN TO THE CALENDAR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    TmuxRun run(built(c.program));
    put_two_tasks(run.work_dir());
    put_people(run.work_dir(), 2);
    run.start();
    ASSERT_TRUE(run.wait_for_text(c.ready)) << run.screen();
    run.send_keys(c.to_form);
    ASSERT_TRUE(run.wait_for_text(c.form)) << run.screen();
    run.type("ANNA");
    ASSERT_TRUE(run.wait_for_text("ANNA")) << run.screen();
    const auto before = folder_contents(run.work_dir());
    const int pid = run.pid();

    ASSERT_NO_FATAL_FAILURE(close_the_terminal(run));
    EXPECT_TRUE(wait_until_gone(pid, 3s)) << "the program outlived its terminal";
    EXPECT_EQ(run.error_output(), "");
    EXPECT_TRUE(folder_contents(run.work_dir()) == before) << "a file changed";
    const std::string next = first_screen_of_next_start(run.work_dir(), c.program);
    EXPECT_NE(next.find(c.menu), std::string::npos) << next;
  }
}

using SignalledReport = TmuxTest;

TEST_F(SignalledReport, EndsTheProgramWithTheTerminalRestoredAndTheFilesWhole) {
  struct Case {
    const char* program;
    int signal_number;
  };
  const Case cases[] = {
      {"zemjot", SIGTERM},
      {"zemjot", SIGHUP},
      {"zemadrs", SIGTERM},
      {"zemadrs", SIGHUP},
  };
  for (const Case& c : cases) {
    const bool scratch_pad = std::strcmp(c.program, "zemjot") == 0;
    SCOPED_TRACE(std::string(c.program) + " " + sigabbrev_np(c.signal_number));
    TmuxRun run(built(c.program));
    std::string tasks;
    for (int task = 1; task <= 5000; ++task)
      tasks += task_record("JS", "TASK " + std::to_string(task) + " OF THE LONG LIST", "", false);
    put_file(run.work_dir() / "ZEM-TODO.FIL", tasks);
    put_people(run.work_dir(), 3000);
    TempFolder outside;
    PrinterPipe printer(outside / "printer");
    ::setenv("ZEM_PRINTER", (outside / "printer").c_str(), 1);
    run.start();
    ::unsetenv("ZEM_PRINTER");

    ASSERT_TRUE(run.wait_for_text(scratch_pad ? "[ESC] FOR CALENDAR" : "[F10] FOR HELP"))
        << run.screen();
    const auto before = folder_contents(run.work_dir());
    if (scratch_pad) {
      run.send_keys({"P"});
      ASSERT_TRUE(run.wait_for_text("YOUR CHOICE:")) << run.screen();
      run.send_keys({"1", "Enter"});
      ASSERT_TRUE(run.wait_for_text("SORT CODE:")) << run.screen();
      run.send_keys({"Enter"});
    } else {
      run.send_keys({"F4"});
      ASSERT_TRUE(run.wait_for_text("SORT CODE OR [CR]:")) << run.screen();
      run.send_keys({"Enter"});
      ASSERT_TRUE(run.wait_for_text("[CR] TO PRINT, OR E[X]IT")) << run.screen();
      run.send_keys({"Enter"});
    }
    ASSERT_TRUE(printer.read_at_least(16384, 5s)) << "the report did not start";

    ASSERT_EQ(::kill(run.pid(), c.signal_number), 0);
    EXPECT_TRUE(printer.read_to_end(5s)) << "the program kept the printer open";
    EXPECT_EQ(run.wait_for_exit(), 128 + c.signal_number);
    EXPECT_TRUE(in_line_mode(run.terminal_settings_after())) << run.terminal_settings_after();
    EXPECT_EQ(run.error_output(), "");
    EXPECT_TRUE(folder_contents(run.work_dir()) == before) << "a file changed";
    // Cut short: the end of the report (the ruled note lines, the last person) never came.
    const std::string& report = printer.report();
    EXPECT_EQ(report.find(scratch_pad ? "TASK 5000 " : "NAME3000"), std::string::npos);
    EXPECT_EQ(report.find("_ _ _ _"), std::string::npos);
  }
}

using AltDigits = TmuxTest;

// Alt+digit is one extended key that the menus ignore, not Esc followed by the digit: Esc would
// leave the scratch pad's menu bar for the calendar and the record card for the main menu.
TEST_F(AltDigits, AreIgnoredAtTheScratchPadsMenuAndOnTheRecordCard) {
  {
    TmuxRun run(built("zemjot"));
    put_calendar_that_ends(run);
    run.start();
    ASSERT_TRUE(run.wait_for_text("[ESC] FOR CALENDAR")) << run.screen();
    run.send_keys({"M-1", "M-0", "D"});
    EXPECT_TRUE(run.wait_for_text("SORT CODE:")) << run.screen();
    EXPECT_EQ(run.program_name(), "zemjot");
  }
  {
    TmuxRun run(built("zemadrs"));
    put_people(run.work_dir(), 2);
    run.start();
    ASSERT_TRUE(run.wait_for_text("[F10] FOR HELP")) << run.screen();
    run.send_keys({"F1"});
    ASSERT_TRUE(run.wait_for_text("LAST NAME:")) << run.screen();
    run.type(person_name(1));
    run.send_keys({"Enter", "Enter"});
    ASSERT_TRUE(run.wait_for_text("[PGDN=NEXT]")) << run.screen();
    run.send_keys({"M-1", "NPage"});
    EXPECT_TRUE(run.wait_for_text(person_name(2))) << run.screen();
  }
}

using KeySequences = TmuxTest;

// Keys of the terminal that the menus ignore, each terminal's own and every modifier without a PC
// key.
std::string keys_a_menu_ignores(const TerminalKeys& terminal) {
  return terminal.shift_right + terminal.shift_f5 + ignored_keys(terminal.keys);
}

// In the line entry that shows prompt: "one two three", two words back, X over the t of two, one
// word on, the rest deleted, Home and Y, with the keys the programs ignore in between.
void expect_a_line_edited(const TmuxRun& run, const TerminalKeys& terminal,
                          const std::string& prompt) {
  ASSERT_TRUE(run.wait_for_text(prompt)) << run.screen();
  run.type("one two three");
  run.send_bytes(terminal.ctrl_left + terminal.ctrl_left + terminal.shift_right);
  run.type("X");
  run.send_bytes(terminal.ctrl_right + terminal.ctrl_end + keys_a_menu_ignores(terminal) +
                 terminal.home);
  run.type("Y");
  EXPECT_TRUE(run.wait_until([&](const std::string& shown) {
    const std::size_t at = shown.find(prompt);
    return at != std::string::npos && shown.find("Yne Xwo", at) != std::string::npos &&
           shown.find("three") == std::string::npos;
  })) << run.screen();
}

TEST_F(KeySequences, TheCalendarTakesEachTerminalsKeysAtItsMonthAndInGoTo) {
  for (const TerminalKeys& terminal : known_terminals()) {
    SCOPED_TRACE(terminal.name + " as " + terminal.term);
    TmuxRun run(built("zem"), {.term = terminal.term});
    run.start();
    ASSERT_TRUE(run.wait_for_text("TUESDAY 03-05-1991")) << run.screen();
    run.send_bytes(keys_a_menu_ignores(terminal) + terminal.page_up);
    ASSERT_TRUE(run.wait_for_text("TUESDAY 02-05-1991")) << run.screen();
    run.send_bytes(terminal.home);
    ASSERT_TRUE(run.wait_for_text("TUESDAY 03-05-1991")) << run.screen();
    run.send_keys({"G"});
    expect_a_line_edited(run, terminal, "GO TO DATE [MMDDYYYY]:");
    EXPECT_EQ(run.program_name(), "zem");
  }
}

TEST_F(KeySequences, TheScratchPadTakesEachTerminalsKeysAtItsMenuBarAndInItsForm) {
  for (const TerminalKeys& terminal : known_terminals()) {
    SCOPED_TRACE(terminal.name + " as " + terminal.term);
    TmuxRun run(built("zemjot"), {.term = terminal.term});
    run.start();
    ASSERT_TRUE(run.wait_for_text("[ESC] FOR CALENDAR")) << run.screen();
    run.send_bytes(keys_a_menu_ignores(terminal) + "A");
    expect_a_line_edited(run, terminal, "INITIALS:");
    EXPECT_EQ(run.program_name(), "zemjot");
  }
}

TEST_F(KeySequences, TheAddressBookTakesEachTerminalsKeysAtItsMenuAndInItsSearch) {
  for (const TerminalKeys& terminal : known_terminals()) {
    SCOPED_TRACE(terminal.name + " as " + terminal.term);
    TmuxRun run(built("zemadrs"), {.term = terminal.term});
    put_people(run.work_dir(), 2);
    run.start();
    ASSERT_TRUE(run.wait_for_text("[F10] FOR HELP")) << run.screen();
    run.send_bytes(keys_a_menu_ignores(terminal) + terminal.f1);
    expect_a_line_edited(run, terminal, "LAST NAME:");
    EXPECT_EQ(run.program_name(), "zemadrs");
  }
}

using SmallWindows = TmuxTest;

// On 80x24 each program shows its screen's rows 1-24, row 25 marked at the bottom right, and
// works as on 80x25.
TEST_F(SmallWindows, EachProgramWorksInAWindowOfTwentyFourRows) {
  struct Case {
    const char* program;
    const char* ready;  // on the first screen
    std::string key;
    const char* answer;  // shown after the key
  };
  const Case cases[] = {
      {"zem", "TUESDAY 03-05-1991", "NPage", "FRIDAY 04-05-1991"},
      {"zemjot", "[ESC] FOR CALENDAR", "A", "INITIALS:"},
      {"zemadrs", "[CR] TO RETURN TO THE CALENDAR", f2, "FIRST NAME:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    TmuxRun run(built(c.program), {.rows = 24});
    put_two_tasks(run.work_dir());
    put_people(run.work_dir(), 2);
    run.start();
    ASSERT_TRUE(run.wait_for_text(c.ready)) << run.screen();
    const std::vector<std::string> rows = run.rows();
    ASSERT_EQ(rows.size(), 24u) << run.screen();
    EXPECT_TRUE(rows[23].ends_with("▼")) << rows[23];
    run.send_keys({c.key});
    EXPECT_TRUE(run.wait_for_text(c.answer)) << run.screen();
  }
}

// Below 80x24 the message says how to leave: Esc, q, Ctrl+C and Ctrl+D end the program at once,
// also in the middle of a form, with exit status 1, the terminal restored and no file changed.
TEST_F(SmallWindows, TheLeavingKeysEndTheProgramWithItsFilesWhole) {
  struct Case {
    const char* program;
    const char* ready;
    std::vector<std::string> to_form;  // keys that open a form, or none
    const char* form;
    const char* leaving_key;
  };
  const Case cases[] = {
      {"zem", "TUESDAY 03-05-1991", {}, "", "Escape"},
      {"zemjot", "[ESC] FOR CALENDAR", {"A"}, "INITIALS:", "q"},
      {"zemjot", "[ESC] FOR CALENDAR", {}, "", "C-d"},
      {"zemadrs", "[F10] FOR HELP", {f2}, "FIRST NAME:", "C-c"},
      {"zemadrs", "[F10] FOR HELP", {f2}, "FIRST NAME:", "Escape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.leaving_key);
    TmuxRun run(built(c.program));
    put_two_tasks(run.work_dir());
    put_people(run.work_dir(), 2);
    run.start();
    ASSERT_TRUE(run.wait_for_text(c.ready)) << run.screen();
    if (!c.to_form.empty()) {
      run.send_keys(c.to_form);
      ASSERT_TRUE(run.wait_for_text(c.form)) << run.screen();
      run.type("ANNA");
      ASSERT_TRUE(run.wait_for_text("ANNA")) << run.screen();
    }
    const auto before = folder_contents(run.work_dir());
    run.resize(79, 30);
    ASSERT_TRUE(run.wait_for_text("or press Esc or q to leave.")) << run.screen();
    run.send_keys({"Up", "J", c.leaving_key});
    EXPECT_EQ(run.wait_for_exit(), 1);
    EXPECT_EQ(run.error_output(), "");
    EXPECT_TRUE(in_line_mode(run.terminal_settings_after())) << run.terminal_settings_after();
    EXPECT_TRUE(folder_contents(run.work_dir()) == before) << "a file changed";
  }
}

// Ctrl+Z in a window too small suspends the program as the shell's suspend key would; brought
// back, it shows the message again and still answers.
TEST_F(SmallWindows, CtrlZSuspendsTheProgram) {
  TmuxRun run(built("zem"), {.job_control = true});
  run.start();
  ASSERT_TRUE(run.wait_for_text("TUESDAY 03-05-1991")) << run.screen();
  run.resize(60, 20);
  ASSERT_TRUE(run.wait_for_text("or press Esc or q to leave.")) << run.screen();
  run.send_keys({"C-z"});
  ASSERT_TRUE(run.wait_until([&](const std::string&) { return run.stops() == 1; })) << run.screen();
  ASSERT_TRUE(run.wait_for_text("or press Esc or q to leave.")) << run.screen();
  run.resize(80, 25);
  ASSERT_TRUE(run.wait_for_text("TUESDAY 03-05-1991")) << run.screen();
  run.send_keys({"Escape"});
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_TRUE(in_line_mode(run.terminal_settings_after())) << run.terminal_settings_after();
}

using PrinterCommand = TmuxTest;

// The scratch pad with two tasks and the printer setting, at its menu bar.
void start_scratch_pad_printing_to(TmuxRun& run, const char* printer) {
  put_two_tasks(run.work_dir());
  ::setenv("ZEM_PRINTER", printer, 1);
  run.start();
  ::unsetenv("ZEM_PRINTER");
  ASSERT_TRUE(run.wait_for_text("[ESC] FOR CALENDAR")) << run.screen();
}

// The scratch pad printed from the menu bar: P, the first report, every sort code.
void print_scratch_pad(TmuxRun& run) {
  run.send_keys({"P"});
  ASSERT_TRUE(run.wait_for_text("YOUR CHOICE:")) << run.screen();
  run.send_keys({"1", "Enter"});
  ASSERT_TRUE(run.wait_for_text("SORT CODE:")) << run.screen();
  run.send_keys({"Enter"});
}

// Each printout is one run of the command: back at the menu bar, the printout is complete and
// the command has ended, while the program goes on.
TEST_F(PrinterCommand, EachPrintoutIsOneJobThatHasEndedWhenTheProgramGoesOn) {
  TmuxRun run(built("zemjot"));
  start_scratch_pad_printing_to(run, "|cat >> OUT.PRN; echo SENT >> OUT.PRN");
  for (int job = 1; job <= 2; ++job) {
    SCOPED_TRACE("job " + std::to_string(job));
    print_scratch_pad(run);
    ASSERT_TRUE(run.wait_until([](const std::string& shown) {
      return shown.find("SORT CODE:") == std::string::npos;
    })) << run.screen();
    std::ifstream file(run.work_dir() / "OUT.PRN", std::ios::binary);
    const std::string printed((std::istreambuf_iterator<char>(file)), {});
    EXPECT_TRUE(printed.ends_with("\f\r\nSENT\n")) << printed;
    const std::size_t first_end = printed.find("SENT\n");
    EXPECT_EQ(first_end == printed.size() - 5, job == 1) << printed;
  }
  EXPECT_EQ(run.program_name(), "zemjot");
  run.send_keys({"Escape"});
}

// A command that fails ends the program at the end of the printout, and standard error says why
// once the terminal is back, after the error ending's own line.
TEST_F(PrinterCommand, AFailureEndsTheProgramAtTheEndOfThePrintoutAndIsExplained) {
  TmuxRun run(built("zemjot"));
  start_scratch_pad_printing_to(run, "|cat > NODIR/OUT.PRN");
  print_scratch_pad(run);
  ASSERT_TRUE(run.wait_for_text("Hit any key to return to system")) << run.screen();
  EXPECT_NE(run.screen().find("Device I/O error in module ZEMJOT   at address "), std::string::npos)
      << run.screen();
  run.send_keys({"x"});
  EXPECT_EQ(run.wait_for_exit(), 1);
  EXPECT_TRUE(in_line_mode(run.terminal_settings_after())) << run.terminal_settings_after();
  const std::string errors = run.error_output();
  EXPECT_TRUE(errors.starts_with("Device I/O error in module ZEMJOT   at address ")) << errors;
  EXPECT_TRUE(
      errors.ends_with("\nThe printer command \"cat > NODIR/OUT.PRN\" ended with exit status 2.\n"
                       "sh: 1: cannot create NODIR/OUT.PRN: Directory nonexistent\n"))
      << errors;
}

}  // namespace
}  // namespace zem::e2e
