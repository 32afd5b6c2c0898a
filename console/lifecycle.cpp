// Start, reset and end of a program: the host's clock and exec, clearing state, the hand-off to
// another program, termination signals and the error ending.
#include "console/lifecycle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/error.h"
#include "console/link_rule.h"
#include "console/printer.h"
#include "console/record_file.h"

namespace console {
namespace {

struct LifecycleState {
  std::string module_name;
  Host host;
  std::vector<std::string> explanations;
};

LifecycleState& state() {
  static LifecycleState lifecycle_state;
  return lifecycle_state;
}

volatile std::sig_atomic_t pending_signal = 0;

bool is_executable_file(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored) && ::access(path.c_str(), X_OK) == 0;
}

// The user the program runs as, and root: the owners whose files it runs.
bool trusted_owner(uid_t owner) {
  return owner == ::geteuid() || owner == 0;
}

// Nobody but a trusted owner can have made or changed the file or folder.
bool trusted(const struct stat& status) {
  return trusted_owner(status.st_uid) && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The program that the name in the current directory leads to, when it is safe to run as the
// user: each link on the way allowed by the link rule and belonging to a trusted owner, and at the
// end an executable file that, like its folder, is trusted. None otherwise.
std::optional<std::filesystem::path> trusted_program(const std::string& name) {
  const std::string target = followed_by_link_rule(name, trusted_owner);
  if (target.empty()) return std::nullopt;
  const std::filesystem::path path = std::filesystem::absolute(target);
  struct stat file {};
  struct stat folder {};
  if (::stat(path.c_str(), &file) != 0 || ::stat(path.parent_path().c_str(), &folder) != 0 ||
      !trusted(file) || !trusted(folder) || !is_executable_file(path)) {
    return std::nullopt;
  }
  return path;
}

// Where a program name leads: the name itself or with ".EXE" in the current directory when it is
// safe to run, else the suite's own program of that name in lower case beside the running one.
std::filesystem::path find_program(std::string_view name) {
  std::string file(name);
  std::vector<std::string> candidates{file};
  if (file.find('.') == std::string::npos) candidates.emplace_back(file + ".EXE");
  for (const auto& candidate : candidates) {
    if (const auto program = trusted_program(candidate)) return *program;
  }
  std::string lower;
  for (char ch : file)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
  return state().host.program_dir / lower;
}

// Closing on the way out must not fail a second time: a printer that fails now has nothing left
// to tell the ending that is already under way (close_all has closed everything all the same).
// A termination signal that arrives meanwhile is kept pending and decides the exit status.
void close_quietly() {
  try {
    close_all();
  } catch (const Error&) {
  } catch (const ProgramEnd&) {
  }
}

[[noreturn]] void hand_over(const std::filesystem::path& path) {
  if (!is_executable_file(path)) raise(ErrorCode::file_not_found);
  close_all();
  terminal().release();
  state().host.exec(path.string());
  const int failure = errno;
  terminal().resume();
  raise(failure == EACCES ? ErrorCode::path_file_access_error : ErrorCode::file_not_found);
}

std::string module_field() {
  std::string name = state().module_name;
  name.resize(8, ' ');
  return name;
}

// Writes the ending's text at the cursor; returns the line for standard error.
std::string write_error_line(const Error& error) {
  Screen& screen = mutable_screen();
  std::string line;
  if (error.code() == ErrorCode::break_key) {
    line = std::string(error.message());
    screen.write_chars(line);
  } else {
    if (error.code() == ErrorCode::stop) screen.newline();
    line = std::string(error.message()) + " in module " + module_field() + " at address " +
           error.address();
    screen.newline();
    screen.write_chars(line);
    screen.newline();
  }
  return line;
}

Date local_today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Closes the files, empties the keyboard buffer and waits for a key on an interactive console. A
// termination signal before or during the wait (or the terminal gone) ends the wait; the exit
// status is then 128 plus the signal instead of 1.
int finish_error_ending() {
  Screen& screen = mutable_screen();
  close_quietly();
  try {
    flush_keyboard();
    if (terminal().interactive()) {
      screen.newline();
      screen.write_chars("Hit any key to return to system");
      present();
      terminal().wait_key();
      screen.newline();
    }
    present();
  } catch (const ProgramEnd& end) {
    // An end without a signal (a test's key script running out) keeps the ending's status.
    return end.status != 0 ? end.status : 1;
  }
  return pending_signal != 0 ? 128 + pending_signal : 1;
}

}  // namespace

Host system_host() {
  Host host;
  host.today = local_today;
  host.now = [] {
    return std::chrono::time_point_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now());
  };
  std::error_code ignored;
  host.program_dir = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
  host.exec = [](const std::string& path) {
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    ::execv(path.c_str(), argv);
  };
  host.report = [](const std::string& line) { std::cerr << line << '\n'; };
  return host;
}

void attach(std::string_view module_name, Terminal& terminal, const Host& host) {
  attach_terminal(terminal);
  state().module_name = std::string(module_name);
  state().host = host;
  state().explanations.clear();
  pending_signal = 0;
}

int run_program(std::string_view module_name, Terminal& terminal, const Host& host,
                const std::function<void()>& body) {
  attach(module_name, terminal, host);
  int status = 0;
  std::string error_line;
  try {
    body();
    close_all();
  } catch (const Error& error) {
    error_line = write_error_line(error);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  // Outside the handler, so that an ending of its own (a signal) cannot escape it.
  if (!error_line.empty()) status = finish_error_ending();
  close_quietly();
  terminal.release();
  if (!error_line.empty() && state().host.report) {
    state().host.report(error_line);
    for (const std::string& line : state().explanations) state().host.report(line);
  }
  return status;
}

void explain_ending(std::string line) {
  state().explanations.push_back(std::move(line));
}

Date clock_day() {
  return state().host.today();
}

Moment clock_now() {
  return state().host.now();
}

Moment local_moment(const Date& day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = day.year - 1900;
  local.tm_mon = day.month - 1;
  local.tm_mday = day.day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return Moment(std::chrono::seconds(std::mktime(&local)));
}

std::string clock_date() {
  const Date date = clock_day();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month % 100, date.day % 100,
                date.year % 10000);
  return text;
}

void set_printer_width(std::string_view /*device*/, int width) {
  set_printer_line_width(width);
}

void clear_all_state() {
  close_all();
  clear_key_state();
}

void start_program(std::string_view name) {
  hand_over(find_program(name));
}

void start_program_beside(std::string_view file_name) {
  hand_over(state().host.program_dir / std::string(file_name));
}

void stop_program() {
  raise(ErrorCode::stop);
}

void request_termination(int signal_number) {
  pending_signal = signal_number;
}

bool termination_requested() {
  return pending_signal != 0;
}

void check_for_termination() {
  if (pending_signal != 0) throw ProgramEnd{128 + pending_signal};
}

}  // namespace console
