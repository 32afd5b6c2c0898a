// Program lifecycle: the error ending's text and place, the hand-off to the calendar program,
// the clock date and clearing all state.
#include "console/lifecycle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <regex>

#include "console/console.h"
#include "console/error.h"
#include "console/line_entry.h"
#include "console/record_file.h"
#include "console/testing/session.h"

namespace console {
namespace {

using testing::RunResult;
using testing::Session;

// The name has six letters, so an ending that pads it to 8 shows three blanks before "at address":
// two of padding and one of the text itself.
RunResult run(Session& session, const std::function<void()>& body, bool interactive = false,
              const testing::Keys& keys = {}) {
  return session.run("ZEMJOT", body, keys, interactive);
}

TEST(ErrorEnding, WritesTheMessageAtTheCursorWithModuleAndAddress) {
  Session session;
  const RunResult result = run(session, [] {
    set_colour(15, 1);
    clear_screen();
    locate(10, 20);
    print_text("half a screen");
    // Row 26 is refused with "Illegal function call" and the cursor stays behind the text on row
    // 10. The ending starts with a line break, so its message stands at the start of row 11.
    locate(26, 1);
  });
  EXPECT_EQ(result.status, 1);
  // The digits depend on the place in the source that failed, so the test holds only their form:
  // two groups of four hexadecimal digits.
  EXPECT_TRUE(std::regex_match(result.error_line,
                               std::regex("Illegal function call in module ZEMJOT   at address "
                                          "[0-9A-F]{4}:[0-9A-F]{4}")))
      << result.error_line;
  EXPECT_EQ(result.row(10).substr(19, 13), "half a screen");
  EXPECT_EQ(result.row(11).substr(0, result.error_line.size()), result.error_line);
  EXPECT_EQ(result.row(12), std::string(80, ' '));
}

TEST(ErrorEnding, SamePlaceGivesTheSameAddressAndOtherPlacesDiffer) {
  auto address_of = [](int line_offset) {
    try {
      // The two calls raise the same code and differ only in where they stand, so nothing but the
      // place can make their addresses differ. They must remain two separate calls.
      if (line_offset == 0) raise(ErrorCode::disk_full);
      raise(ErrorCode::disk_full);
    } catch (const Error& error) {
      return error.address();
    }
    return std::string();
  };
  EXPECT_EQ(address_of(0), address_of(0));
  EXPECT_NE(address_of(0), address_of(1));
}

TEST(ErrorEnding, InteractiveConsoleWaitsForAKey) {
  Session session;
  const RunResult result = run(session, [] { raise(ErrorCode::disk_full); }, true, {"x"});
  EXPECT_EQ(result.status, 1);
  // The scripted "x" answers the ending's wait. Had the ending asked for a second key, the script
  // would have run out and this flag would be true.
  EXPECT_FALSE(result.script_ended);
  EXPECT_EQ(result.row(2).substr(0, 9), "Disk full");
  EXPECT_EQ(result.row(4).substr(0, 31), "Hit any key to return to system");
}

TEST(ErrorEnding, BreakShowsOnlyTheWordAtTheCursor) {
  Session session;
  const RunResult result = run(session,
                               [] {
                                 locate(5, 10);
                                 input_line("NAME: ");
                               },
                               false, {"ab\x03"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.error_line, "*Break*");
  // The prompt takes columns 10 to 15 and "ab" columns 16 and 17, so the word follows at column 18
  // with no line break before it: 6 + 2 + 7 = 15 characters from index 9.
  EXPECT_EQ(result.row(5).substr(9, 15), "NAME: ab*Break*");
}

TEST(ErrorEnding, StopHasOneMoreLineBreak) {
  Session session;
  const RunResult result = run(session, [] {
    locate(1, 1);
    stop_program();
  });
  // From row 1 other errors write their message on row 2, as "Disk full" does above; STOP comes
  // one row lower.
  EXPECT_EQ(result.row(3).substr(0, 17), "STOP in module ZE");
}

TEST(ErrorEnding, ClosesTheFilesAndKeepsWhatWasWritten) {
  Session session;
  run(session, [] {
    open_record_file("DATA.FIL", 1, 4);
    declare_fields(1, {4});
    set_field(1, 0, "ABCD");
    write_record(1, 1);
    read_record(1, 0);
  });
  // The body never closes the file, so the run's end has to do it. One record of one 4-byte field
  // gives exactly these four bytes.
  EXPECT_EQ(session.file("DATA.FIL"), "ABCD");
}

// A terminal whose key wait is ended as the curses terminal ends it: by a termination signal, or
// by the keyboard gone.
class EndingTerminal : public testing::HeadlessTerminal {
 public:
  explicit EndingTerminal(int signal_number) : signal_number_(signal_number) {}
  std::string wait_key() override {
    // Counted before anything is thrown, so a wait that never returns a key is still seen by the
    // test.
    ++waits;
    // With no signal to record, the end is thrown directly and carries its own exit status.
    if (signal_number_ == 0) throw ProgramEnd{128 + SIGHUP};
    request_termination(signal_number_);
    // The signal recorded just above is still waiting here, so this call ends the program and the
    // "x" is not returned.
    check_for_termination();
    return "x";
  }
  int waits = 0;

 private:
  int signal_number_;
};

// A signal while the error ending waits for its key (or one received before the ending, as when
// it interrupted the open of a printer nobody reads) ends the program with 128 plus the signal;
// the error line still reaches standard error and the terminal is given back.
TEST(ErrorEnding, ASignalDuringTheEndingGivesItsExitStatus) {
  struct Case {
    const char* name;
    bool interactive;
    int signal_number;  // 0: the keyboard is gone
    bool signal_before;
    int status;
  };
  const Case cases[] = {
      {"SIGTERM at the key wait", true, SIGTERM, false, 128 + SIGTERM},
      {"SIGHUP at the key wait", true, SIGHUP, false, 128 + SIGHUP},
      {"terminal closed at the key wait", true, 0, false, 128 + SIGHUP},
      {"SIGINT before an interactive ending", true, SIGINT, true, 128 + SIGINT},
      {"SIGTERM before a redirected ending", false, SIGTERM, true, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    EndingTerminal terminal(c.signal_number);
    terminal.set_interactive(c.interactive);
    Host host = system_host();
    std::string reported;
    // Collects the line that would go to standard error. The string is new for each case, so a
    // line left from an earlier case cannot satisfy the check.
    host.report = [&](const std::string& line) { reported = line; };
    const int status = run_program("ZEMJOT", terminal, host, [&] {
      // Recorded before the error is raised, so the ending begins with the signal already waiting
      // and must not stop for a key.
      if (c.signal_before) request_termination(c.signal_number);
      raise(ErrorCode::device_fault);
    });
    // The record is kept outside the terminal and the host, so it outlives both. Forgetting it
    // here keeps one case's signal out of the next case and the tests after it.
    request_termination(0);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_TRUE(reported.starts_with("Device fault in module ZEMJOT   at address")) << c.name;
    EXPECT_EQ(terminal.releases(), 1) << c.name;
    // The first three cases wait once; the fourth has its signal already and the fifth is not
    // interactive, so both expect 0.
    EXPECT_EQ(terminal.waits, c.interactive && !c.signal_before ? 1 : 0) << c.name;
  }
}

// The files and folders of a hand-off case: the current folder ("here"), another folder, and the
// owners and modes each case gives them.
class HandOffFolders {
 public:
  explicit HandOffFolders(const Session& session)
      : here_(session.dir()), elsewhere_(session.dir().parent_path() / "elsewhere") {
    std::filesystem::create_directory(elsewhere_);
    folder(".", 0755);
    folder("../elsewhere", 0755);
  }
  // A folder relative to here: its mode and owner.
  void folder(const std::string& name, mode_t mode, uid_t owner = ::geteuid()) {
    give(here_ / name, mode, owner);
  }
  // A small script relative to here: its mode and owner.
  void program(const std::string& name, mode_t mode = 0755, uid_t owner = ::geteuid()) {
    std::ofstream(here_ / name) << "#!/bin/sh\n";
    give(here_ / name, mode, owner);
  }
  // A symbolic link here to the target, belonging to the owner.
  void link(const std::string& name, const std::string& target, uid_t owner = ::geteuid()) {
    std::filesystem::create_symlink(target, here_ / name);
    if (::lchown((here_ / name).c_str(), owner, static_cast<gid_t>(-1)) != 0) owners_kept_ = false;
  }
  // False when a file could not be given to another user (only root can).
  bool owners_kept() const { return owners_kept_; }

 private:
  void give(const std::filesystem::path& path, mode_t mode, uid_t owner) {
    if (::chown(path.c_str(), owner, static_cast<gid_t>(-1)) != 0) owners_kept_ = false;
    ::chmod(path.c_str(), mode);
  }

  std::filesystem::path here_;
  std::filesystem::path elsewhere_;
  bool owners_kept_ = true;
};

// A calendar of the current folder is run only when nobody but the user and root can have put it
// there or changed it, links included; otherwise the one beside the program.
TEST(HandOff, TakesTheCurrentFoldersCalendarOnlyWhenNobodyElseCanHaveChangedIt) {
  constexpr uid_t other = 65534;
  struct Case {
    const char* name;
    std::function<void(HandOffFolders&)> arrange;
    std::string expected;  // the end of the path handed to
  };
  const std::vector<Case> cases = {
      {"own executable ZEM", [](HandOffFolders& f) { f.program("ZEM"); }, "/work/ZEM"},
      {"own executable ZEM.EXE", [](HandOffFolders& f) { f.program("ZEM.EXE"); }, "/work/ZEM.EXE"},
      {"ZEM not executable", [](HandOffFolders& f) { f.program("ZEM", 0644); }, "/bin/zem"},
      {"none here", [](HandOffFolders&) {}, "/bin/zem"},
      {"ZEM of another user", [](HandOffFolders& f) { f.program("ZEM", 0755, other); }, "/bin/zem"},
      {"ZEM of another user, own ZEM.EXE",
       [](HandOffFolders& f) {
         f.program("ZEM", 0755, other);
         f.program("ZEM.EXE");
       },
       "/work/ZEM.EXE"},
      {"group-writable ZEM", [](HandOffFolders& f) { f.program("ZEM", 0775); }, "/bin/zem"},
      {"ZEM writable by all", [](HandOffFolders& f) { f.program("ZEM", 0757); }, "/bin/zem"},
      {"group-writable folder",
       [](HandOffFolders& f) {
         f.folder(".", 0775);
         f.program("ZEM");
       },
       "/bin/zem"},
      {"shared sticky folder, own ZEM",
       [](HandOffFolders& f) {
         f.folder(".", 01777);
         f.program("ZEM");
       },
       "/bin/zem"},
      {"shared sticky folder, ZEM of another user",
       [](HandOffFolders& f) {
         f.folder(".", 01777);
         f.program("ZEM", 0755, other);
       },
       "/bin/zem"},
      {"folder of another user",
       [](HandOffFolders& f) {
         f.folder(".", 0755, other);
         f.program("ZEM");
       },
       "/bin/zem"},
      {"own link to an own program",
       [](HandOffFolders& f) {
         f.program("../elsewhere/ZEM");
         f.link("ZEM", "../elsewhere/ZEM");
       },
       "/elsewhere/ZEM"},
      {"link of another user",
       [](HandOffFolders& f) {
         f.program("../elsewhere/ZEM");
         f.link("ZEM", "../elsewhere/ZEM", other);
       },
       "/bin/zem"},
      {"link in a sticky folder of another user",
       [](HandOffFolders& f) {
         f.folder(".", 01777, other);
         f.program("../elsewhere/ZEM");
         f.link("ZEM", "../elsewhere/ZEM");
       },
       "/bin/zem"},
      {"own link to a program of another user",
       [](HandOffFolders& f) {
         f.program("../elsewhere/ZEM", 0755, other);
         f.link("ZEM", "../elsewhere/ZEM");
       },
       "/bin/zem"},
      {"own link into a folder writable by all",
       [](HandOffFolders& f) {
         f.folder("../elsewhere", 0777);
         f.program("../elsewhere/ZEM");
         f.link("ZEM", "../elsewhere/ZEM");
       },
       "/bin/zem"},
  };
  for (const Case& c : cases) {
    Session session;
    HandOffFolders folders(session);
    c.arrange(folders);
    if (!folders.owners_kept()) {
      std::printf("note: \"%s\" not tried: only root can give a file to another user\n", c.name);
      continue;
    }
    const RunResult result = run(session, [] { start_program("ZEM"); });
    EXPECT_TRUE(result.handed_over) << c.name;
    EXPECT_TRUE(result.handed_to.ends_with(c.expected)) << c.name << ": " << result.handed_to;
    EXPECT_EQ(result.status, 0) << c.name;
  }
}

TEST(HandOff, NoCalendarAnywhereIsFileNotFound) {
  Session session;
  // The session supplies a zem beside the running program; with it gone and nothing put in the
  // current directory, both places of the search are empty.
  session.remove_program("zem");
  const RunResult result = run(session, [] { start_program("ZEM"); });
  EXPECT_FALSE(result.handed_over);
  EXPECT_TRUE(result.error_line.starts_with("File not found in module ZEMJOT   at address"));
}

TEST(HandOff, ClosesTheFilesFirst) {
  Session session;
  // Starts as true so that the test also fails when the catch below is never reached.
  bool open_at_hand_off = true;
  run(session, [&] {
    open_record_file("DATA.FIL", 2, 10);
    try {
      start_program_beside("zemadrs");
    } catch (const ProgramEnd&) {
      // The hand-off leaves the body as an exception, and this is the moment to look: later the
      // end of the run closes files anyway, which would hide a hand-off that did not.
      open_at_hand_off = file_open(2);
      // Passed on so that the run still ends as a hand-off instead of as a body that returned.
      throw;
    }
  });
  EXPECT_FALSE(open_at_hand_off);
}

TEST(Lifecycle, ClockDateIsMonthDayYear) {
  Session session;
  std::string text;
  for (auto [date, expected] :
       std::vector<std::pair<Date, std::string>>{{{2000, 1, 1}, "01-01-2000"},
                                                 {{1991, 3, 5}, "03-05-1991"},
                                                 {{2026, 12, 22}, "12-22-2026"}}) {
    session.set_date(date.year, date.month, date.day);
    run(session, [&] { text = clock_date(); });
    EXPECT_EQ(text, expected);
  }
}

TEST(Lifecycle, ClearAllStateClosesFilesAndTrapsButKeepsTheScreen) {
  Session session;
  bool file_still_open = true;
  const RunResult result = run(session,
                               [&] {
                                 set_colour(15, 1);
                                 locate(7, 9);
                                 print_text("kept");
                                 set_key_trap(key::f1, true);
                                 open_record_file("A.FIL", 1, 10);
                                 clear_all_state();
                                 file_still_open = file_open(1);
                                 print_text("!");
                                 // With the trap still on, F1 would not have to arrive here as an
                                 // ordinary key; "F1" on the screen shows that it did.
                                 const std::string key = wait_key();
                                 print_text(key == key::f1 ? "F1" : "??");
                                 // The script holds one key, so this second wait runs out of keys
                                 // and ends the run, which is what script_ended reports below.
                                 wait_key();
                               },
                               false, {std::string(key::f1)});
  EXPECT_FALSE(file_still_open);
  // The text begins at column 9, so index 8. Both later prints continue on the same row, which
  // shows that clearing the state moved neither the cursor nor the text.
  EXPECT_EQ(result.row(7).substr(8, 7), "kept!F1");
  EXPECT_EQ(result.screen.at(7, 9).attr, testing::colour(15, 1));
  EXPECT_TRUE(result.script_ended);
}

TEST(Lifecycle, PrinterWidthOutsideItsRangeIsIllegal) {
  Session session;
  // The first value above the upper limit of 255.
  const RunResult result = run(session, [] { set_printer_width("LPT1:", 256); });
  EXPECT_TRUE(result.error_line.starts_with("Illegal function call"));
}

}  // namespace
}  // namespace console
