// The headless runner as a child process of a test: started in a folder with its keyboard on a
// pipe from the test, its screens read back at each key wait, its standard error kept, and its
// end seen exactly (the exit status, or the signal that killed it).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zem::e2e {

using namespace std::chrono_literals;

// One stop of the runner: the 25 screen rows, at a key wait or at the hold.
struct ShownScreen {
  std::string rows;
  bool held = false;
  bool contains(std::string_view text) const { return rows.find(text) != std::string::npos; }
};

// wait_for_end when the process has not ended in time.
inline constexpr int still_running = 1000;

class RunnerProcess {
 public:
  // Starts the runner in the folder with the arguments (the program name first, then options);
  // "--date 1991-03-05" is added unless the arguments give a date. The entries of `environment`
  // ("NAME=value") are added to the test's own.
  RunnerProcess(const std::filesystem::path& dir, std::vector<std::string> arguments,
                const std::vector<std::string>& environment = {});
  // Kills a process that is still running and collects it.
  ~RunnerProcess();
  RunnerProcess(const RunnerProcess&) = delete;
  RunnerProcess& operator=(const RunnerProcess&) = delete;

  // Keys as the runner reads them: bytes, with "\0" and a scan code for an extended key.
  void type(std::string_view keys) const;
  // The end of the keyboard input, which finishes the run at the next key wait.
  void close_keyboard();

  // The next screen; none when the runner closed its output or none came within the timeout.
  std::optional<ShownScreen> next_screen(std::chrono::milliseconds timeout = 5s);
  // Skips screens up to the first that contains the text.
  std::optional<ShownScreen> screen_with(std::string_view text,
                                         std::chrono::milliseconds timeout = 5s);

  void send_signal(int signal_number) const;
  // Waits for the process to end: its exit status, or minus the number of the signal that
  // killed it; still_running when it did not end within the timeout.
  int wait_for_end(std::chrono::milliseconds timeout = 5s);
  // What it wrote on standard error, and the notice lines ("== hand-over to ...") of its output.
  std::string error_output() const;
  const std::vector<std::string>& notices() const { return notices_; }
  pid_t pid() const { return pid_; }

 private:
  bool read_more(std::chrono::steady_clock::time_point deadline);
  void parse_lines();

  pid_t pid_ = -1;
  int keyboard_ = -1;
  int output_ = -1;
  int exit_code_ = still_running;
  std::filesystem::path error_file_;
  std::string unread_;
  std::vector<std::string> lines_;  // the rows of the screen being read
  std::deque<ShownScreen> screens_;
  std::vector<std::string> notices_;
};

// Waits, up to the timeout, for a process that need not be a child of the test to end.
bool wait_until_gone(pid_t pid, std::chrono::milliseconds timeout);

}  // namespace zem::e2e
