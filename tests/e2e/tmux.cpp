// A private tmux server per run: the program starts in a pane of 80x25 through a small launcher
// script that records its process id, exit status and the terminal settings it leaves behind.
#include "tests/e2e/tmux.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/e2e/shell.h"
#include "tests/process/test_clock.h"

// Drives a terminal program from outside: start() hands a launcher script to a detached tmux
// session, input goes in as tmux commands, and the screen comes back as captured text. Those
// commands pass through TmuxRun::tmux() to run_command(), which forks and collects the output.
// Process id, exit status, standard error and terminal settings travel through files in the run's
// temporary directory, read by read_file(). The program runs concurrently, so the waiting methods
// poll until a deadline. Live runs are listed in live_runs(), from which a test listener prints
// them on failure.
extern char** environ;

namespace zem::e2e {
namespace {

constexpr auto poll_interval = std::chrono::milliseconds(10);
constexpr const char* session_name = "e2e";

// The environment for tmux: the test's own, outside any tmux it may run in, with UTF-8 text.
std::vector<std::string> tmux_environment() {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    std::string_view entry(*variable);
    // LC_ALL would override LANG, so both go before LANG is set below; TMUX would tie the commands
    // to an outer session.
    if (entry.starts_with("TMUX=") || entry.starts_with("LANG=") || entry.starts_with("LC_ALL="))
      continue;
    variables.emplace_back(entry);
  }
  variables.emplace_back("LANG=C.UTF-8");
  return variables;
}

// Runs a command without a shell and returns what it wrote on standard output.
std::string run_command(const std::vector<std::string>& argv) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> environment = tmux_environment();
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> args, env;
    // The cast only satisfies the signature of execvpe, which does not modify the strings.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    for (std::string& variable : environment) env.push_back(variable.data());
    args.push_back(nullptr);
    env.push_back(nullptr);
    ::execvpe(args[0], args.data(), env.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string output;
  char buffer[4096];
  // Reads to end of file before waiting for the child: a child with more output than the pipe
  // holds would otherwise block for good. The end of file comes only because the parent has closed
  // its own write end.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  // Reaps the child so that no zombie stays; callers get the output alone, not the status.
  int status = 0;
  ::waitpid(child, &status, 0);
  return output;
}

// The launcher's lines after the program ended or stopped: while it stopped (status 148, SIGTSTP)
// the stop is counted in the file and the program brought back to the foreground.
std::string bring_back_while_stopped(const std::filesystem::path& stops) {
  return "while [ $status -eq 148 ]; do echo stopped >> " + quoted(stops) +
         "; fg > /dev/null; status=$?; done\n";
}

// Applies the parameters of one SGR sequence ("\x1b[...m") to the style.
void apply_sgr(std::string_view parameters, StyledCell& style) {
  std::vector<int> numbers;
  std::stringstream list{std::string(parameters)};
  for (std::string number; std::getline(list, number, ';');) {
    // An omitted number counts as 0, so "1;" sets bold and then resets it.
    numbers.push_back(number.empty() ? 0 : std::stoi(number));
  }
  // A bare "\x1b[m" has no numbers and means a reset.
  if (numbers.empty()) numbers.push_back(0);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 0) style = StyledCell{};
    if (n == 1) style.bold = true;
    if (n == 22) style.bold = false;
    if (n == 5) style.blink = true;
    if (n == 25) style.blink = false;
    if (n >= 30 && n <= 37) style.foreground = n - 30;
    // The bright colours follow the eight basic ones: 93 becomes 11, where 33 becomes 3.
    if (n >= 90 && n <= 97) style.foreground = n - 90 + 8;
    if (n == 39) style.foreground = -1;
    if (n >= 40 && n <= 47) style.background = n - 40;
    if (n >= 100 && n <= 107) style.background = n - 100 + 8;
    if (n == 49) style.background = -1;
    // A colour from the 256 palette takes three numbers: "38;5;208" sets the foreground to 208.
    // Skipping the two operands keeps the 5 from being read as blink.
    if ((n == 38 || n == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
      (n == 38 ? style.foreground : style.background) = numbers[i + 2];
      i += 2;
    }
  }
}

// One line of capture-pane -e; the style carries on from the line before.
StyledRow parse_styled_row(std::string_view line, StyledCell& style) {
  StyledRow row;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      // Finds the letter that ends the sequence. Only "m" changes the style; other sequences are
      // dropped without making a cell, and an unfinished one ends the row with the cells found so
      // far.
      const std::size_t end = line.find_first_of("ABCDEFGHJKSTfhlmnsu", i + 2);
      if (end == std::string_view::npos) break;
      if (line[end] == 'm') apply_sgr(line.substr(i + 2, end - i - 2), style);
      i = end + 1;
      continue;
    }
    // The UTF-8 lead byte gives the length of the character, so a cell holds a whole code point:
    // 0xE2 starts three bytes, 'A' stands alone.
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(line[i]);
    if (lead >= 0xF0)
      length = 4;
    else if (lead >= 0xE0)
      length = 3;
    else if (lead >= 0xC0)
      length = 2;
    StyledCell cell = style;
    cell.glyph = std::string(line.substr(i, length));
    row.push_back(cell);
    i += length;
  }
  return row;
}

// The runs alive now, in the order they were made.
std::vector<const TmuxRun*>& live_runs() {
  // Created on first use and returned by reference, because the constructor and destructor of
  // TmuxRun edit this one list.
  static std::vector<const TmuxRun*> runs;
  return runs;
}

// After a failed assertion, what each open run of the test wrote on standard error and its screen
// at that moment, so that a failure on a blank or unexpected screen says why.
class FailureReport : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& /*test*/) override { reported_.clear(); }
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (!result.failed()) return;
    for (const TmuxRun* run : live_runs()) {
      // A run is shown once per test however many assertions fail; OnTestStart clears the set, so
      // a later run at the same address is shown again.
      if (!reported_.insert(run).second) continue;
      std::printf("--- %s, standard error:\n%s--- %s, screen:\n%s---\n",
                  run->program().filename().c_str(), run->error_output().c_str(),
                  run->program().filename().c_str(), run->screen().c_str());
    }
    std::fflush(stdout);
  }
  std::set<const TmuxRun*> reported_;
};

}  // namespace

// googletest takes ownership of the listener. Call this once: a second listener would print the
// same runs again.
void report_runs_on_failure() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FailureReport);
}

std::filesystem::path built(const std::string& name) {
  return std::filesystem::path(ZEM_BUILD_DIR) / name;
}

std::vector<std::string> fixed_date_environment() {
  return test_clock::environment(ZEM_BUILD_DIR, fixed_date);
}

std::string shell_words(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += e2e::quoted(word) + " ";
  return line;
}

std::string repeated(std::string_view text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

std::string missing_tools() {
  if (on_path("tmux")) return "";
  return "the end-to-end tests need tmux: install with `sudo apt-get install tmux` (make test does "
         "it as root)";
}

TmuxRun::TmuxRun(const std::filesystem::path& program, const RunOptions& options)
    : program_(program), options_(options) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zem-e2e-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  work_ = root_ / "work";
  std::filesystem::create_directory(work_);
  // Whatever the umask, so that a calendar put here by a test is one the programs will start.
  std::filesystem::permissions(work_, std::filesystem::perms(0755));
  live_runs().push_back(this);
}

TmuxRun::~TmuxRun() {
  // Unregistered first, so that a failure report cannot reach a run that is being torn down.
  std::erase(live_runs(), this);
  // The server is stopped before the directory with its socket goes; without the socket it could
  // not be addressed.
  if (started_) tmux({"kill-server"});
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void TmuxRun::start() {
  std::vector<std::string> environment{"TERM=" + options_.term, "LANG=C.UTF-8"};
  if (options_.on_fixed_date)
    std::ranges::copy(fixed_date_environment(), std::back_inserter(environment));
  std::ranges::copy(options_.environment, std::back_inserter(environment));
  std::ofstream script(root_ / "run.sh");
  if (options_.job_control) script << "set -m\n";
  script << "cd " << quoted(work_) << " || exit 1\n"
         << "sh -c 'echo $$ > " << (root_ / "pid").string() << "; exec \"$@\"' launcher"
         << " env " << shell_words(environment) << quoted(program_) << " 2>"
         << quoted(root_ / "stderr") << "\n"
         << "status=$?\n"
         << (options_.job_control ? bring_back_while_stopped(root_ / "stops") : "") << "stty -a > "
         << quoted(root_ / "stty") << "\n"
         << "echo $status > " << quoted(root_ / "status.new") << "\n"
         << "mv " << quoted(root_ / "status.new") << " " << quoted(root_ / "status") << "\n"
         << "exec sleep 600\n";
  script.close();
  started_ = true;
  tmux({"new-session", "-d", "-s", session_name, "-x", "80", "-y", std::to_string(options_.rows),
        "sh " + quoted(root_ / "run.sh")});
}

std::string TmuxRun::tmux(const std::vector<std::string>& arguments) const {
  // A socket in the run's own directory separates this server from others, and /dev/null as
  // configuration keeps the user's settings out. -u makes tmux treat the terminal as UTF-8.
  std::vector<std::string> argv{"tmux", "-S", (root_ / "tmux.socket").string(),
                                "-u",   "-f", "/dev/null"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run_command(argv);
}

void TmuxRun::send_keys(const std::vector<std::string>& keys) const {
  std::vector<std::string> arguments{"send-keys", "-t", session_name};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  tmux(arguments);
}

void TmuxRun::type(const std::string& text) const {
  // With -l the text is not looked up as key names: "F1" types two characters instead of pressing
  // the key.
  tmux({"send-keys", "-t", session_name, "-l", text});
}

void TmuxRun::send_bytes(std::string_view bytes) const {
  std::vector<std::string> arguments{"send-keys", "-t", session_name, "-H"};
  for (const char byte : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(byte));
    arguments.emplace_back(hex);
  }
  tmux(arguments);
}

void TmuxRun::resize(int columns, int rows) const {
  tmux({"resize-window", "-t", session_name, "-x", std::to_string(columns), "-y",
        std::to_string(rows)});
}

std::string TmuxRun::screen() const {
  return tmux({"capture-pane", "-p", "-t", session_name});
}

std::string TmuxRun::screen_with_colours() const {
  return tmux({"capture-pane", "-p", "-e", "-t", session_name});
}

std::vector<std::string> TmuxRun::rows() const {
  std::vector<std::string> lines;
  std::stringstream text(screen());
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

std::vector<StyledRow> TmuxRun::styled_rows() const {
  std::vector<StyledRow> result;
  std::stringstream text(screen_with_colours());
  StyledCell style;
  for (std::string line; std::getline(text, line);) result.push_back(parse_styled_row(line, style));
  return result;
}

bool TmuxRun::wait_until(const std::function<bool(const std::string&)>& condition,
                         std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tested before the deadline, so the condition gets at least one look at the screen even with
    // a timeout of zero.
    if (condition(screen())) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(poll_interval);
  }
}

bool TmuxRun::wait_for_text(const std::string& text) const {
  return wait_until(
      [&](const std::string& shown) { return shown.find(text) != std::string::npos; });
}

int TmuxRun::wait_for_exit() const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
  while (!std::filesystem::exists(root_ / "status")) {
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(poll_interval);
  }
  return std::stoi(read_file("status"));
}

int TmuxRun::stops() const {
  const std::string text = read_file("stops");
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Complete once wait_for_exit() has returned a status; empty while the program still runs.
std::string TmuxRun::terminal_settings_after() const {
  return read_file("stty");
}

std::string TmuxRun::pane_format(const std::string& format) const {
  std::string text = tmux({"display-message", "-p", "-t", session_name, format});
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string TmuxRun::pane_modes() const {
  return pane_format(
      "alternate #{alternate_on} keypad #{keypad_flag} cursor keys #{keypad_cursor_flag}");
}

bool TmuxRun::bell_rung() const {
  return pane_format("#{window_bell_flag}") == "1";
}

std::string TmuxRun::pane_tty() const {
  return pane_format("#{pane_tty}");
}

std::string TmuxRun::error_output() const {
  return read_file("stderr");
}

int TmuxRun::pid() const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
  std::string text;
  // The file may be absent, or created but not yet written; both read as empty and are tried
  // again. After three seconds the result is -1.
  while ((text = read_file("pid")).empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(poll_interval);
  }
  return text.empty() ? -1 : std::stoi(text);
}

std::string TmuxRun::program_name() const {
  // Linux cuts this name to 15 characters. When the process is gone, or pid() gave -1, the file
  // does not open and the name stays empty.
  std::ifstream in("/proc/" + std::to_string(pid()) + "/comm");
  std::string name;
  in >> name;
  return name;
}

bool TmuxRun::wait_for_program(const std::string& name) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
  // Polling is needed because the same process is first the shell, then env, and only then the
  // program.
  while (program_name() != name) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(poll_interval);
  }
  return true;
}

// A file that does not exist gives an empty string, which pid() relies on while it waits.
std::string TmuxRun::read_file(const std::string& name) const {
  std::ifstream in(root_ / name);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool in_line_mode(const std::string& stty) {
  std::stringstream words(stty);
  std::vector<std::string> settings;
  for (std::string word; words >> word;) settings.push_back(word);
  // Compares whole words, since stty writes a disabled setting with a minus: "-echo" does not
  // count as "echo".
  for (const char* wanted : {"icanon", "echo", "isig", "icrnl"}) {
    if (std::find(settings.begin(), settings.end(), wanted) == settings.end()) return false;
  }
  return true;
}

}  // namespace zem::e2e
