// Signals from outside on a real terminal: at the error ending, every signal that ends the program,
// and a stop and continue. Each end leaves the terminal in line mode, on its normal screen and with
// the keypad in its normal mode.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>

#include "tests/e2e/shell.h"
#include "tests/e2e/tmux.h"

namespace zem::e2e {
namespace {

class Signals : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string missing = missing_tools(); !missing.empty()) FAIL() << missing;
  }
};

void expect_terminal_restored(const TmuxRun& run) {
  EXPECT_TRUE(in_line_mode(run.terminal_settings_after())) << run.terminal_settings_after();
  EXPECT_EQ(run.pane_modes(), "alternate 0 keypad 0 cursor keys 0");
}

bool waits_at_break(const std::string& shown) {
  return shown.find("*Break*") != std::string::npos &&
         shown.find("Hit any key to return to system") != std::string::npos;
}

TEST_F(Signals, ASignalAtTheErrorEndingEndsWithItsNumberAndTheErrorLine) {
  struct Case {
    const char* program;
    const char* ready;   // shown once the program waits in its menu
    const char* key;     // starts a line entry
    const char* prompt;  // shown by that line entry
    int signal_number;
  };
  const Case cases[] = {
      {"zemjot", "[ESC] FOR CALENDAR", "A", "INITIALS:", SIGTERM},
      {"zemjot", "[ESC] FOR CALENDAR", "A", "INITIALS:", SIGHUP},
      {"zemjot", "[ESC] FOR CALENDAR", "A", "INITIALS:", SIGINT},
      {"zemadrs", "[F10] FOR HELP", "F2", "FIRST NAME:", SIGTERM},
      {"zemadrs", "[F10] FOR HELP", "F2", "FIRST NAME:", SIGQUIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + sigabbrev_np(c.signal_number));
    TmuxRun run(built(c.program));
    run.start();
    ASSERT_TRUE(run.wait_for_text(c.ready)) << run.screen();
    run.send_keys({c.key});
    ASSERT_TRUE(run.wait_for_text(c.prompt)) << run.screen();
    run.send_keys({"C-c"});
    ASSERT_TRUE(run.wait_until(waits_at_break)) << run.screen();
    ASSERT_EQ(::kill(run.pid(), c.signal_number), 0);
    EXPECT_EQ(run.wait_for_exit(), 128 + c.signal_number);
    EXPECT_EQ(run.error_output(), "*Break*\n");
    expect_terminal_restored(run);
  }
}

TEST_F(Signals, EverySignalThatEndsTheProgramRestoresTheTerminalFirst) {
  for (int signal_number : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ,
                            SIGVTALRM, SIGPROF, SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(signal_number);
    TmuxRun run(built("zem_e2e_probe"));
    run.start();
    ASSERT_TRUE(run.wait_for_text("PROBE READY")) << run.screen();
    ASSERT_EQ(::kill(run.pid(), signal_number), 0);
    EXPECT_EQ(run.wait_for_exit(), 128 + signal_number);
    expect_terminal_restored(run);
  }
}

// While the program is stopped the screen is written over and the terminal set back to line mode;
// after the continue the program shows its screen again and reads single keys as before.
TEST_F(Signals, AfterAStopAndAContinueTheScreenIsDrawnAgain) {
  TmuxRun run(built("zem_e2e_probe"));
  run.start();
  ASSERT_TRUE(run.wait_for_text("PROBE READY")) << run.screen();
  ASSERT_EQ(::kill(run.pid(), SIGSTOP), 0);
  const std::string tty = run.pane_tty();
  std::ofstream(tty) << "\x1b[2J\x1b[HWRITTEN OVER" << std::flush;
  ASSERT_EQ(shell("stty sane < " + quoted(std::filesystem::path(tty))).status, 0);
  ASSERT_TRUE(run.wait_until(
      [](const std::string& shown) { return shown.find("WRITTEN OVER") != std::string::npos; }));
  ASSERT_EQ(::kill(run.pid(), SIGCONT), 0);
  EXPECT_TRUE(run.wait_until([](const std::string& shown) {
    return shown.find("PROBE READY") != std::string::npos &&
           shown.find("WRITTEN OVER") == std::string::npos;
  })) << run.screen();
  run.send_keys({"x"});
  EXPECT_TRUE(run.wait_for_text("KEY 1: [78]")) << run.screen();
  run.send_keys({"Q"});
  EXPECT_EQ(run.wait_for_exit(), 0);
  expect_terminal_restored(run);
}

}  // namespace
}  // namespace zem::e2e
