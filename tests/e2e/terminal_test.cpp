// The curses terminal as a real terminal sees it, through the probe program in tmux: glyphs and
// colours on the screen, the codes of the keys and each terminal's escape sequences, Ctrl+C in a
// line entry, resizing and a window one row short, termination signals and a failed start, each
// leaving the terminal as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>

#include "tests/e2e/terminal_keys.h"
#include "tests/e2e/tmux.h"

namespace zem::e2e {
namespace {

class Terminal : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so a missing tool is reported by name
  // instead of as a string of timeouts.
  void SetUp() override {
    if (std::string missing = missing_tools(); !missing.empty()) FAIL() << missing;
  }
  // The probe, started and showing its first screen.
  static void start_probe(TmuxRun& run) {
    run.start();
    // A failed ASSERT returns from this helper alone; a caller that must stop too wraps the call
    // in ASSERT_NO_FATAL_FAILURE, as start_line_entry does.
    ASSERT_TRUE(run.wait_for_text("PROBE READY")) << run.screen();
  }
  // The probe in its line entry, with "ab" typed.
  static void start_line_entry(TmuxRun& run) {
    ASSERT_NO_FATAL_FAILURE(start_probe(run));
    run.send_keys({"L"});
    ASSERT_TRUE(run.wait_for_text("NAME?")) << run.screen();
    run.type("ab");
    // Waiting for the echo means the entry has taken both letters before the caller sends its next
    // key.
    ASSERT_TRUE(run.wait_for_text("NAME? ab")) << run.screen();
  }
};

TEST_F(Terminal, GlyphsAndColoursReachTheTerminal) {
  TmuxRun run(built("zem_e2e_probe"));
  start_probe(run);
  EXPECT_EQ(run.rows().at(0), "╔═╗║╚╝▓│┤╢╣┐┴├─╟╠╧┌▄ éüß☺");
  const std::vector<StyledRow> styled = run.styled_rows();
  ASSERT_GE(styled.size(), 2u);
  // PC colour c is terminal colour {0,4,2,6,1,5,3,7}[c & 7] + 8 for the bright ones.
  const int terminal_colour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (const StyledCell& cell : styled[0]) {
    EXPECT_EQ(cell.foreground, 15) << cell.glyph;
    EXPECT_EQ(cell.background, 4) << cell.glyph;
    EXPECT_FALSE(cell.bold) << "bright colours are real colours, never bold";
  }
  // The second row starts with 32 cells, four foregrounds (0, 5, 10, 15) on each of eight
  // backgrounds; the blinking text checked below comes after them. Cell 6 is background 1 with k =
  // 2: PC colour 10 on 1, expected as terminal colours 10 on 4. These four foregrounds map to
  // themselves, so it is the backgrounds that show the red and blue swap.
  ASSERT_EQ(styled[1].size(), 38u);
  for (int background = 0; background < 8; ++background) {
    for (int k = 0; k < 4; ++k) {
      const StyledCell& cell = styled[1][static_cast<std::size_t>(background * 4 + k)];
      SCOPED_TRACE("PC colour " + std::to_string(k * 5) + " on " + std::to_string(background));
      EXPECT_EQ(cell.foreground, terminal_colour[k * 5]);
      EXPECT_EQ(cell.background, terminal_colour[background]);
      EXPECT_FALSE(cell.bold || cell.blink);
    }
  }
  // Index 33 lies past the 32 grid cells. Foreground 6 is PC colour 3 after the swap, and blink
  // has to arrive as an attribute without brightening the background.
  const StyledCell& blinking = styled[1][33];
  EXPECT_EQ(blinking.glyph, "B");
  EXPECT_TRUE(blinking.blink);
  EXPECT_EQ(blinking.foreground, 6);
  EXPECT_EQ(blinking.background, 0);
}

TEST_F(Terminal, KeysArriveAsPcCodes) {
  struct Case {
    std::string key;  // a tmux key name, or "=text" for typed characters
    std::string codes;
  };
  // Codes are in hex, and a leading 00 marks an extended key of two bytes. C-c is expected as a
  // plain 03 here because the probe is reading single keys; in a line entry the same key ends the
  // program.
  const Case cases[] = {
      {"F1", "00 3B"},    {"F2", "00 3C"},     {"F5", "00 3F"},      {"F10", "00 44"},
      {"F11", "00 85"},   {"F12", "00 86"},    {"Up", "00 48"},      {"Down", "00 50"},
      {"Left", "00 4B"},  {"Right", "00 4D"},  {"Home", "00 47"},    {"End", "00 4F"},
      {"PPage", "00 49"}, {"NPage", "00 51"},  {"IC", "00 52"},      {"DC", "00 53"},
      {"BTab", "00 0F"},  {"C-Left", "00 73"}, {"C-Right", "00 74"}, {"C-End", "00 75"},
      {"Escape", "1B"},   {"BSpace", "08"},    {"C-h", "08"},        {"Enter", "0D"},
      {"Tab", "09"},      {"C-c", "03"},       {"C-a", "01"},        {"C-z", "1A"},
      {"M-j", "00 24"},   {"M-q", "00 10"},    {"M-1", "00 78"},     {"M-5", "00 7C"},
      {"M-9", "00 80"},   {"M-0", "00 81"},    {"x", "78"},          {"=é", "82"},
      {"=ß", "E1"},       {"=€z", "7A"},  // no byte for the euro sign: refused, z comes next
  };
  TmuxRun run(built("zem_e2e_probe"));
  start_probe(run);
  int count = 0;
  for (const Case& c : cases) {
    if (c.key.starts_with("=")) {
      run.type(c.key.substr(1));
    } else {
      run.send_keys({c.key});
    }
    // The running number tells apart keys with equal codes: BSpace must show "KEY 22: [08]" and
    // C-h "KEY 23: [08]". It also catches a key that yields two codes, since every later number
    // would then be off by one.
    const std::string echo = "KEY " + std::to_string(++count) + ": [" + c.codes + "]";
    EXPECT_TRUE(run.wait_for_text(echo)) << c.key << " should give " << echo << "\n"
                                         << run.screen();
  }
  run.send_keys({"Q"});
  EXPECT_EQ(run.wait_for_exit(), 0);
}

TEST_F(Terminal, CtrlCInALineEntryEndsWithBreakAndRestoresTheTerminal) {
  TmuxRun run(built("zem_e2e_probe"));
  ASSERT_NO_FATAL_FAILURE(start_line_entry(run));
  run.send_keys({"C-c"});
  ASSERT_TRUE(run.wait_until([](const std::string& shown) {
    return shown.find("NAME? ab*Break*") != std::string::npos &&
           shown.find("Hit any key to return to system") != std::string::npos;
  })) << run.screen();
  // The error ending holds its message on the screen until a key comes, so the program exits only
  // after this one.
  run.send_keys({"x"});
  EXPECT_EQ(run.wait_for_exit(), 1);
  // The line shown on the program's screen is repeated on standard error, where it outlasts the
  // switch back to the normal screen.
  EXPECT_EQ(run.error_output(), "*Break*\n");
  EXPECT_TRUE(in_line_mode(run.terminal_settings_after())) << run.terminal_settings_after();
}

// Alt+digit arrives as one extended key, not as Esc (which erases the line) and the digit.
TEST_F(Terminal, AltDigitsChangeNothingInALineEntry) {
  TmuxRun run(built("zem_e2e_probe"));
  ASSERT_NO_FATAL_FAILURE(start_line_entry(run));
  // Were these split into Esc and a digit, each Esc would erase the line and the entry would end
  // as "0c" instead of "abc".
  run.send_keys({"M-5", "M-1", "M-0"});
  run.type("c");
  run.send_keys({"Enter"});
  EXPECT_TRUE(run.wait_for_text("GOT [abc]")) << run.screen();
  run.send_keys({"Q"});
  EXPECT_EQ(run.wait_for_exit(), 0);
}

TEST_F(Terminal, ASmallTerminalShowsAMessageUntilItIsLargeEnoughAgain) {
  TmuxRun run(built("zem"));
  run.start();
  ASSERT_TRUE(run.wait_for_text("MARCH 1991")) << run.screen();
  run.resize(60, 20);
  ASSERT_TRUE(run.wait_for_text("of at least 80 columns and 24 rows;")) << run.screen();
  EXPECT_NE(run.screen().find("or press Esc or q to leave."), std::string::npos) << run.screen();
  EXPECT_EQ(run.screen().find("MARCH 1991"), std::string::npos);
  run.send_keys({"J"});  // not for a screen the user cannot see
  run.resize(80, 25);
  ASSERT_TRUE(run.wait_for_text("MARCH 1991")) << run.screen();
  EXPECT_EQ(run.rows().at(0), "╔" + repeated("═", 78) + "╗");
  run.send_keys({"PPage"});
  EXPECT_TRUE(run.wait_for_text("FEBRUARY 1991")) << run.screen();
}

// Every key sequence of each terminal arrives whole: the keys the programs know as their PC codes,
// all the others (the modifiers without a PC key) not at all, so that the x after them is the
// next key shown.
TEST_F(Terminal, EachTerminalsKeySequencesArriveAsOneKeyOrNone) {
  for (const TerminalKeys& terminal : known_terminals()) {
    SCOPED_TRACE(terminal.name + " as " + terminal.term);
    TmuxRun run(built("zem_e2e_probe"), {.term = terminal.term});
    start_probe(run);
    int count = 0;
    for (const SentKey& key : terminal.keys) {
      if (key.codes.empty()) continue;
      run.send_bytes(key.bytes);
      const std::string echo = "KEY " + std::to_string(++count) + ": [" + key.codes + "]";
      ASSERT_TRUE(run.wait_for_text(echo)) << key.bytes.substr(1) << " should give " << echo << "\n"
                                           << run.screen();
    }
    run.send_bytes(ignored_keys(terminal.keys) + "x");
    EXPECT_TRUE(run.wait_for_text("KEY " + std::to_string(++count) + ": [78]")) << run.screen();
    run.send_keys({"Q"});
    EXPECT_EQ(run.wait_for_exit(), 0);
  }
}

// "one two three", two words back, X over the t of two, one word on, the rest deleted, Home and Y;
// the keys the programs ignore, Shift+Right among them, change nothing in between.
TEST_F(Terminal, EachTerminalsEditingKeysWorkInALineEntry) {
  for (const TerminalKeys& terminal : known_terminals()) {
    SCOPED_TRACE(terminal.name + " as " + terminal.term);
    TmuxRun run(built("zem_e2e_probe"), {.term = terminal.term});
    start_probe(run);
    run.send_keys({"L"});
    ASSERT_TRUE(run.wait_for_text("NAME?")) << run.screen();
    run.type("one two three");
    run.send_bytes(terminal.ctrl_left + terminal.ctrl_left + terminal.shift_right);
    run.type("X");
    run.send_bytes(terminal.ctrl_right + terminal.ctrl_end + ignored_keys(terminal.keys) +
                   terminal.home);
    run.type("Y");
    run.send_keys({"Enter"});
    EXPECT_TRUE(run.wait_for_text("GOT [Yne Xwo]")) << run.screen();
    run.send_keys({"Q"});
    EXPECT_EQ(run.wait_for_exit(), 0);
  }
}

// 24 rows show the screen's rows 1-24 with a mark for row 25 at the bottom right, or rows 2-25
// with a mark for row 1 at the top right while the cursor is on row 25.
TEST_F(Terminal, AWindowOfTwentyFourRowsShowsTheRowsAroundTheCursor) {
  TmuxRun run(built("zem_e2e_probe"), {.rows = 24});
  start_probe(run);
  const std::string mark_for_row_25 = std::string(79, ' ') + "▼";
  std::vector<std::string> rows = run.rows();
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows[0], "╔═╗║╚╝▓│┤╢╣┐┴├─╟╠╧┌▄ éüß☺");
  EXPECT_EQ(rows[23], mark_for_row_25);

  run.send_keys({"B"});
  ASSERT_TRUE(run.wait_for_text("BOTTOM ROW")) << run.screen();
  rows = run.rows();
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows[0], repeated("#", 32) + " BLINK" + std::string(41, ' ') + "▲");
  EXPECT_EQ(rows[2], "PROBE READY");
  EXPECT_EQ(rows[23], "BOTTOM ROW");

  run.send_keys({"x"});
  ASSERT_TRUE(run.wait_for_text("KEY 2: [78]")) << run.screen();
  rows = run.rows();
  EXPECT_EQ(rows[0], "╔═╗║╚╝▓│┤╢╣┐┴├─╟╠╧┌▄ éüß☺");
  EXPECT_EQ(rows[23], mark_for_row_25);
  run.send_keys({"Q"});
  EXPECT_EQ(run.wait_for_exit(), 0);
}

TEST_F(Terminal, TerminationSignalsEndTheProgramWithTheTerminalRestored) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal_number);
    // Each signal ends its process, so each needs a fresh run. The expected statuses follow the
    // shell's convention: 143 for SIGTERM, 129 for SIGHUP and 130 for SIGINT.
    TmuxRun run(built("zem_e2e_probe"));
    start_probe(run);
    ASSERT_EQ(::kill(run.pid(), signal_number), 0);
    EXPECT_EQ(run.wait_for_exit(), 128 + signal_number);
    EXPECT_TRUE(in_line_mode(run.terminal_settings_after())) << run.terminal_settings_after();
  }
}

TEST_F(Terminal, AnUnknownOrUnusableTerminalTypeEndsWithAMessage) {
  struct Case {
    const char* term;
    const char* message;
  } cases[] = {
      {"no-such-terminal", "the terminal type \"no-such-terminal\" is not known"},
      {"dumb", "the terminal type \"dumb\" cannot move the cursor to a place on the screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    TmuxRun run(built("zem"), {.term = c.term});
    run.start();
    // There is no screen to wait for: the program gives up during start, and its exit is the first
    // thing to observe.
    EXPECT_EQ(run.wait_for_exit(), 1);
    EXPECT_EQ(run.error_output(), std::string("ZEM cannot start: ") + c.message + ".\n");
    EXPECT_TRUE(in_line_mode(run.terminal_settings_after())) << run.terminal_settings_after();
  }
}

// A plain TEST without the fixture, since it needs a pipe and no tmux.
TEST(TerminalStart, WithoutATerminalTheProgramSaysSoAndEnds) {
  // Standard input is /dev/null and standard output is popen's pipe, so neither is a terminal;
  // 2>&1 sends the message into the same pipe for fgets to read.
  const std::string command = built("zem").string() + " </dev/null 2>&1";
  std::FILE* output = ::popen(command.c_str(), "r");
  ASSERT_NE(output, nullptr);
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, output), nullptr);
  const int status = ::pclose(output);
  EXPECT_STREQ(line, "ZEM cannot start: the keyboard and the display must be a terminal.\n");
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace zem::e2e
