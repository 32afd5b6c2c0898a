// The real terminal of the programs: the 80x25 screen model shown through curses at the top-left
// of the terminal, and its keys delivered as the PC key texts of keys.h, whatever escape sequences
// the terminal sends for them (key_sequence.h).
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/terminal.h"

namespace console {

// The terminal could not be taken: not a terminal, or a terminal type without a description.
class TerminalUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the curses terminal talks: by default the process's own terminal of type $TERM.
struct TerminalLine {
  std::FILE* output = stdout;
  std::FILE* input = stdin;
  const char* type = nullptr;  // a terminfo name; nullptr takes $TERM
};

class NcursesTerminal : public Terminal {
 public:
  // Takes the terminal: raw keys (Ctrl+C is a key), no echo, colours. Throws TerminalUnavailable
  // when it cannot. Only one may exist at a time.
  explicit NcursesTerminal(const TerminalLine& line = {});
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  // Sends the cells that differ from the frame shown last and puts the cursor at the frame's
  // cursor. A window of 24 rows shows the 24 rows that hold the cursor with a mark for the hidden
  // one (window_view.h); a smaller one shows, until resized, what size is needed and how to leave.
  void show(const Frame& frame) override;
  // Blocks until a key arrives. An Esc waits a moment (50 ms) for the rest of an escape sequence;
  // a sequence of no key the programs know is passed over. A character without a code page 437
  // byte sounds the bell and is dropped. While the window is too small, Esc, q, Ctrl+C and Ctrl+D
  // end the program (ProgramEnd with status 1), Ctrl+Z suspends it and other keys are dropped. A
  // termination signal ends the wait through check_for_termination.
  std::string wait_key() override;
  // One sleep in the kernel until a key comes or the timeout passes: no processor time meanwhile.
  std::string wait_key_within(std::chrono::milliseconds timeout) override;
  std::string poll_key() override;
  void beep() override;
  // Puts the terminal back as the shell had it; resume takes it again and redraws everything.
  void release() override;
  void resume() override;
  bool interactive() const override;

 private:
  std::unique_ptr<class CursesDisplay> display_;
};

// Runs the program body on the process's terminal with the system clock and a real exec
// (run_program). Every signal whose default would end the program from outside (SIGTERM, SIGHUP,
// SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, SIGXFSZ, the real-time signals and the like) ends it
// with its files closed and the terminal restored; after a stop and a continue the next key wait
// takes the terminal again and draws the screen anew. When the terminal cannot be taken, says why
// on standard error and returns 1.
int run_on_terminal(std::string_view module_name, const std::function<void()>& body);

}  // namespace console
