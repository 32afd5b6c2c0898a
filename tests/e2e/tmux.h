// Runs one of the real binaries in a private tmux server at 80x25 and reads its screen back, for
// the end-to-end tests. Each TmuxRun has its own server and temporary directory, both removed again
// by the destructor.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zem::e2e {

// The path of a binary of the build.
std::filesystem::path built(const std::string& name);

// The text count times over.
std::string repeated(std::string_view text, int count);

// Empty when tmux is installed, else what is missing and how to get it.
std::string missing_tools();

// The date every run starts the program with (through the test clock), shown as 03-05-1991.
inline constexpr const char* fixed_date = "1991-03-05";

// The environment entries that run a program of the build, and those it hands over to, on the
// fixed date.
std::vector<std::string> fixed_date_environment();

// The words in single quotes, each followed by a space, to stand in a command line (such as the
// settings of `env`).
std::string shell_words(const std::vector<std::string>& words);

// From now on, a failed assertion of a test also shows the standard error and the screen of each
// run the test has open at the time (once per run and test).
void report_runs_on_failure();

// One cell of the pane as capture-pane -e shows it: the glyph and the terminal's colour numbers
// (-1: the terminal's default colour).
struct StyledCell {
  std::string glyph;
  int foreground = -1;
  int background = -1;
  bool blink = false;
  bool bold = false;
};
using StyledRow = std::vector<StyledCell>;

struct RunOptions {
  std::string term = "tmux-256color";
  bool on_fixed_date = true;
  // Further entries "NAME=value" for the program's environment.
  std::vector<std::string> environment = {};
  int rows = 25;  // of the window; it has 80 columns
  // Starts the program from a shell with job control, which brings it back to the foreground
  // (fg) each time it stops itself, as an interactive shell would after a suspend and `fg`.
  bool job_control = false;
};

class TmuxRun {
 public:
  // Starts the program in the directory work/ (mode 755) of a fresh temporary directory, on the
  // fixed date unless the options say otherwise.
  // When it ends, its exit status and the terminal settings it left behind are recorded, and the
  // pane stays.
  explicit TmuxRun(const std::filesystem::path& program, const RunOptions& options = {});
  ~TmuxRun();
  TmuxRun(const TmuxRun&) = delete;
  TmuxRun& operator=(const TmuxRun&) = delete;

  // The directory the program runs in, for fixture files; written before start() is called.
  const std::filesystem::path& work_dir() const { return work_; }
  const std::filesystem::path& program() const { return program_; }
  void start();

  // Keys by their tmux names ("F1", "Escape", "C-c", "J").
  void send_keys(const std::vector<std::string>& keys) const;
  // Characters typed as they are (UTF-8 included).
  void type(const std::string& text) const;
  // Bytes written to the program's terminal as they are, as a terminal sends a key's escape
  // sequence.
  void send_bytes(std::string_view bytes) const;
  void resize(int columns, int rows) const;

  // The pane as text, one line per row; with colours, with the SGR sequences of each row.
  std::string screen() const;
  std::string screen_with_colours() const;
  std::vector<std::string> rows() const;
  std::vector<StyledRow> styled_rows() const;

  // Polls the pane until the condition holds on its text, at most for the timeout; false when it
  // never did.
  bool wait_until(const std::function<bool(const std::string&)>& condition,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) const;
  bool wait_for_text(const std::string& text) const;
  // Waits for the program to end; its exit status, or -1 when it did not end in time.
  int wait_for_exit() const;
  // How often the program stopped itself and was brought back (with job_control).
  int stops() const;
  // The `stty -a` output of the terminal after the program ended.
  std::string terminal_settings_after() const;
  // The pane's screen and keypad modes: "alternate A keypad K cursor keys C", each 1 when on.
  std::string pane_modes() const;
  // The bell has rung in the pane since it started (tmux marks the window).
  bool bell_rung() const;
  // The terminal device of the pane.
  std::string pane_tty() const;
  // What the program wrote on standard error.
  std::string error_output() const;
  // The process id of the program (kept across hand-offs, which replace the program in place).
  int pid() const;
  // The name of the program running now (after a hand-off, the one handed to); "" when none.
  std::string program_name() const;
  bool wait_for_program(const std::string& name) const;

 private:
  std::string tmux(const std::vector<std::string>& arguments) const;
  std::string read_file(const std::string& name) const;
  // A tmux format expanded for the pane.
  std::string pane_format(const std::string& format) const;

  std::filesystem::path root_;
  std::filesystem::path work_;
  std::filesystem::path program_;
  RunOptions options_;
  bool started_ = false;
};

// True when the `stty -a` text shows a terminal in its normal line mode (canonical input, echo,
// signals, CR to NL on input).
bool in_line_mode(const std::string& stty);

}  // namespace zem::e2e
