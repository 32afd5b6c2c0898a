// Starting, feeding, reading and ending the headless runner for the process tests. Waits block
// on the runner's output pipe or on a process descriptor with a deadline; nothing polls in a loop.
#include "tests/process/runner_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "tests/e2e/tmux.h"

extern char** environ;

namespace zem::e2e {
namespace {

// Both marker lines must match what the runner writes letter for letter; parse_lines compares
// whole lines with them.
constexpr std::string_view key_wait_line = "== key wait ==";
constexpr std::string_view held_line = "== held ==";
constexpr int screen_rows = 25;

int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  // Clamped at 0 because a negative timeout would make poll wait for ever.
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

// A descriptor that becomes readable when the process ends; -1 where the system has none.
int process_descriptor(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// Waits for the process to end, up to the timeout, meanwhile reading what it writes on the output
// (when one is given; read_output returns false at its end) so that it never blocks on a full
// pipe.
bool ends_within(pid_t pid, std::chrono::milliseconds timeout, int output = -1,
                 const std::function<bool()>& read_output = {}) {
  // A process descriptor also works for a process that is not a child of the test, which waitpid
  // does not. It becomes readable once the process has ended, even before anyone has collected its
  // status.
  const int descriptor = process_descriptor(pid);
  // ESRCH means that no such process exists any more, which counts as ended; any other failure
  // does not.
  if (descriptor < 0) return errno == ESRCH;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool ended = false;
  for (;;) {
    // Built anew on each turn, since poll skips a negative descriptor: with output at -1 only the
    // process is watched.
    pollfd watched[2] = {{.fd = descriptor, .events = POLLIN, .revents = 0},
                         {.fd = output, .events = POLLIN, .revents = 0}};
    const int ready = ::poll(watched, 2, milliseconds_until(deadline));
    if (ready <= 0) break;
    // The end of the process goes before its output, so bytes may still be in the pipe on return;
    // wait_for_end reads them afterwards.
    if (watched[0].revents != 0) {
      ended = true;
      break;
    }
    // A pipe at its end stays ready in every poll, so it is dropped from the watch; otherwise the
    // loop would spin until the process ends.
    if (watched[1].revents != 0 && !read_output()) output = -1;
  }
  ::close(descriptor);
  return ended;
}

// mkstemp creates the file, so the name is taken from here on; the constructor opens it again by
// its path.
std::filesystem::path new_error_file() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zem-runner-XXXXXX").string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::close(fd);
  return pattern;
}

std::vector<std::string> with_date(std::vector<std::string> arguments) {
  // The option goes at the end, so the program name stays first: "zemjot" alone becomes "zemjot
  // --date 1991-03-05".
  if (std::find(arguments.begin(), arguments.end(), "--date") == arguments.end()) {
    arguments.insert(arguments.end(), {"--date", "1991-03-05"});
  }
  return arguments;
}

// Runs in the forked child and never returns. Failures leave through _exit, so the child does not
// run the test program's exit handlers or flush its copied buffers: 126 when the folder cannot be
// entered, 127 when the runner cannot be started.
[[noreturn]] void become_runner(const std::filesystem::path& dir,
                                std::vector<std::string> arguments,
                                std::vector<std::string> environment) {
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  const std::string runner = built("zem_headless_runner").string();
  // The pointers lead into `runner` and the vectors taken by value, which must stay unchanged
  // until execve; both lists need a null pointer at their end.
  std::vector<char*> argv{const_cast<char*>(runner.c_str())};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> env;
  for (char** variable = environ; *variable != nullptr; ++variable) env.push_back(*variable);
  // A name that the test's environment already has is added as a second entry, not put in place of
  // the first.
  for (std::string& variable : environment) env.push_back(variable.data());
  env.push_back(nullptr);
  ::execve(runner.c_str(), argv.data(), env.data());
  ::_exit(127);
}

}  // namespace

RunnerProcess::RunnerProcess(const std::filesystem::path& dir, std::vector<std::string> arguments,
                             const std::vector<std::string>& environment)
    : error_file_(new_error_file()) {
  int keyboard[2];
  int output[2];
  // With close-on-exec, a runner started later does not inherit this one's keyboard end, which
  // would keep the input open after close_keyboard. The copies dup2 makes in the child lose the
  // flag and so survive execve.
  if (::pipe2(keyboard, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const int error = ::open(error_file_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  arguments = with_date(std::move(arguments));
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(keyboard[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(error, STDERR_FILENO);
    become_runner(dir, std::move(arguments), environment);
  }
  ::close(keyboard[0]);
  ::close(output[1]);
  ::close(error);
  // The parent keeps only its own ends. Its copy of the output's writing end had to be closed, or
  // reading would never see the end of the output.
  keyboard_ = keyboard[1];
  output_ = output[0];
  // A runner that ends while the test still types must not take the test with it.
  std::signal(SIGPIPE, SIG_IGN);
}

RunnerProcess::~RunnerProcess() {
  // Once wait_for_end has collected the process, its number may belong to another one, so it must
  // not be signalled again.
  if (exit_code_ == still_running && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (keyboard_ >= 0) ::close(keyboard_);
  ::close(output_);
  std::error_code ignored;
  std::filesystem::remove(error_file_, ignored);
}

void RunnerProcess::type(std::string_view keys) const {
  while (!keys.empty()) {
    const ssize_t put = ::write(keyboard_, keys.data(), keys.size());
    // A write may take only part of the keys or be interrupted, and the loop goes on with the
    // rest. Any other failure, such as a runner that has ended, drops the remaining keys silently.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    keys.remove_prefix(static_cast<std::size_t>(put));
  }
}

void RunnerProcess::close_keyboard() {
  ::close(keyboard_);
  // Marks the end as closed, so the destructor does not close a number that may have been given
  // out again.
  keyboard_ = -1;
}

// Makes one wait and one read. True means that bytes came, not that a screen is complete; false
// stands for the deadline, the end of the output or an error.
bool RunnerProcess::read_more(std::chrono::steady_clock::time_point deadline) {
  pollfd output{.fd = output_, .events = POLLIN, .revents = 0};
  if (::poll(&output, 1, milliseconds_until(deadline)) <= 0) return false;
  char buffer[8192];
  const ssize_t got = ::read(output_, buffer, sizeof buffer);
  if (got <= 0) return false;
  unread_.append(buffer, static_cast<std::size_t>(got));
  parse_lines();
  return true;
}

// Splits the complete lines read so far into screens, each closed by its marker line, and notices.
void RunnerProcess::parse_lines() {
  // An incomplete last line stays in unread_ until a later read brings its line end.
  for (std::size_t end; (end = unread_.find('\n')) != std::string::npos;) {
    std::string line = unread_.substr(0, end);
    unread_.erase(0, end + 1);
    if (line == key_wait_line || line == held_line) {
      ShownScreen shown;
      // Only the last 25 lines before the marker are the screen: with 27 collected, the copy
      // starts at index 2 and the first two are dropped.
      const std::size_t first = lines_.size() > screen_rows ? lines_.size() - screen_rows : 0;
      for (std::size_t i = first; i < lines_.size(); ++i) shown.rows += lines_[i] + '\n';
      shown.held = line == held_line;
      lines_.clear();
      screens_.push_back(std::move(shown));
    } else if (line.starts_with("== ")) {
      notices_.push_back(line);
    } else {
      lines_.push_back(std::move(line));
    }
  }
}

std::optional<ShownScreen> RunnerProcess::next_screen(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // One read can bring several screens; those queued earlier are handed out first, in order and
  // without waiting.
  while (screens_.empty()) {
    if (!read_more(deadline)) return std::nullopt;
  }
  ShownScreen shown = std::move(screens_.front());
  screens_.pop_front();
  return shown;
}

std::optional<ShownScreen> RunnerProcess::screen_with(std::string_view text,
                                                      std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Screens passed over are gone for later calls. Each turn allows at least 1 ms, even past the
    // deadline, and the search ends when next_screen brings nothing.
    std::optional<ShownScreen> shown =
        next_screen(std::chrono::milliseconds(std::max(1, milliseconds_until(deadline))));
    if (!shown || shown->contains(text)) return shown;
  }
}

void RunnerProcess::send_signal(int signal_number) const {
  ::kill(pid_, signal_number);
}

int RunnerProcess::wait_for_end(std::chrono::milliseconds timeout) {
  // The status can be collected only once, so later calls return the one that was kept.
  if (exit_code_ != still_running) return exit_code_;
  // A deadline of now makes the read take what is there without waiting; ends_within calls it only
  // when the output is ready.
  const auto read_output = [this] { return read_more(std::chrono::steady_clock::now()); };
  if (!ends_within(pid_, timeout, output_, read_output)) return still_running;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // A process killed by signal 9 gives -9 and an exit status lies between 0 and 255, so neither
  // can be mistaken for still_running.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  // What is left of the output (screens, a hand-over notice) is read now that the writer is gone.
  while (read_more(std::chrono::steady_clock::now())) {
  }
  return exit_code_;
}

std::string RunnerProcess::error_output() const {
  // Opened anew at each call, so it can also be asked while the runner is still going and then
  // gives what has been written so far.
  std::ifstream in(error_file_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool wait_until_gone(pid_t pid, std::chrono::milliseconds timeout) {
  // No output is passed, so only the process is watched; its status is left for its parent to
  // collect.
  return ends_within(pid, timeout);
}

}  // namespace zem::e2e
