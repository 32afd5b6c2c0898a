// The printer channel: the item, column and line-width rules of the printed lines, and the device
// behind them (the file LPT1.PRN, another file, or the input of a print command, one run of it for
// each printout), with the bytes held back in memory until a block is full, the console waits for
// a key, the printout ends or the channel closes.
#include "console/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/error.h"
#include "console/fault_injection.h"
#include "console/lifecycle.h"
#include "console/link_rule.h"
#include "console/text.h"

extern char** environ;

namespace console {

namespace {

constexpr int no_limit = 255;
constexpr std::string_view standard_device = "LPT1.PRN";
constexpr std::size_t block_size = 4096;

struct Channel {
  bool open = false;
  std::string device;  // the file or the command line the bytes go to
  int fd = -1;
  pid_t command = -1;       // the print command reading the bytes; -1 for a file
  int command_errors = -1;  // the anonymous file that holds the command's error output
  struct sigaction saved_sigpipe {};
  std::string held;  // bytes not yet written to the device
  int column = 0;    // printable characters on the current line
  int width = no_limit;
};

Channel channel;

// Runs the command line with /bin/sh -c, its standard input on a pipe from this program. Its
// output is discarded so that it never disturbs the screen; its error output is kept in an
// anonymous file for the explanation of a failure.
int start_command(const std::string& line) {
  if (line.find_first_not_of(" \t") == line.npos) return -1;
  channel.command_errors = ::memfd_create("zem-printer-errors", MFD_CLOEXEC);
  if (channel.command_errors < 0) return -1;
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, channel.command_errors, STDERR_FILENO);
  // The command gets the ordinary SIGPIPE behaviour that this program sets aside while printing.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                        const_cast<char*>(line.c_str()), nullptr};
  const int failure =
      ::posix_spawn(&channel.command, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_ends[0]);
  if (failure != 0) {
    channel.command = -1;
    ::close(pipe_ends[1]);
    return -1;
  }
  return pipe_ends[1];
}

// The last lines the print command wrote on its standard error, at most five.
std::vector<std::string> last_error_lines() {
  constexpr off_t tail_size = 4096;
  constexpr std::size_t most_lines = 5;
  const off_t size = ::lseek(channel.command_errors, 0, SEEK_END);
  if (size <= 0) return {};
  std::string tail(static_cast<std::size_t>(std::min(size, tail_size)), '\0');
  const ssize_t got = ::pread(channel.command_errors, tail.data(), tail.size(),
                              size - static_cast<off_t>(tail.size()));
  tail.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  std::vector<std::string> lines;
  for (std::size_t end = tail.size(); end > 0 && lines.size() < most_lines;) {
    const std::size_t last = tail.find_last_not_of('\n', end - 1);
    if (last == tail.npos) break;
    const std::size_t start = tail.rfind('\n', last);
    const std::size_t from = start == tail.npos ? 0 : start + 1;
    lines.insert(lines.begin(), tail.substr(from, last + 1 - from));
    end = from;
  }
  return lines;
}

// Tells, after the error ending, why the print command failed: how it ended and what it said. A
// command that took no more bytes and then ended well, or that this program stopped for it, just
// stopped reading.
void explain_command_failure(int status) {
  std::string outcome = "stopped reading before the end of the report";
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    outcome = "ended with exit status " + std::to_string(WEXITSTATUS(status));
  else if (WIFSIGNALED(status) && WTERMSIG(status) != SIGTERM)
    outcome = "was ended by signal " + std::to_string(WTERMSIG(status));
  explain_ending("The printer command \"" + channel.device.substr(1) + "\" " + outcome + ".");
  for (const std::string& line : last_error_lines()) explain_ending(line);
}

// The file, or the pipe to the print command; -1 when it cannot be opened. A file is opened by the
// link rule, like every file of the suite.
int open_device(const std::string& target) {
  if (const int error = injected_fault(SystemCall::printer_open, target); error != 0) {
    errno = error;
    return -1;
  }
  if (target.front() == '|') return start_command(target.substr(1));
  return open_by_link_rule(target, O_WRONLY | O_CREAT | O_APPEND, 0666);
}

// The device named by ZEM_PRINTER, else LPT1.PRN.
std::string printer_setting() {
  const char* setting = std::getenv("ZEM_PRINTER");
  return setting != nullptr && *setting != '\0' ? setting : std::string(standard_device);
}

// A write to a command that has ended must come back as an error rather than end this program, so
// SIGPIPE is ignored while the channel is open.
void open_channel() {
  if (channel.open) return;
  const std::string target = printer_setting();
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &channel.saved_sigpipe);
  channel.fd = open_device(target);
  if (channel.fd < 0) {
    const int failure = errno;
    if (channel.command_errors >= 0) ::close(channel.command_errors);
    channel.command_errors = -1;
    ::sigaction(SIGPIPE, &channel.saved_sigpipe, nullptr);
    if (target.front() == '|') raise(ErrorCode::device_fault);
    if (failure == ELOOP) raise(ErrorCode::path_file_access_error);
    explain_ending("The printer file \"" + target +
                   "\" cannot be opened: " + std::strerror(failure) + ".");
    raise(ErrorCode::device_fault);
  }
  channel.open = true;
  channel.device = target;
  channel.column = 0;
}

ssize_t write_to_device(std::string_view bytes) {
  if (const int error = injected_fault(SystemCall::printer_write, channel.device); error != 0) {
    errno = error;
    return -1;
  }
  return ::write(channel.fd, bytes.data(), bytes.size());
}

bool shut_down(bool stop_command, bool explain = true);

// A program that a signal is ending does not wait for a printer that has stopped taking bytes:
// what is held back is dropped and the command stopped.
void abandon_channel() {
  channel.held.clear();
  shut_down(true, false);
}

bool write_held_bytes() {
  std::string_view rest = channel.held;
  while (!rest.empty()) {
    const ssize_t put = write_to_device(rest);
    if (put < 0 && errno == EINTR) {
      if (termination_requested()) {
        abandon_channel();
        check_for_termination();
      }
      continue;
    }
    if (put <= 0) return false;
    rest.remove_prefix(static_cast<std::size_t>(put));
  }
  channel.held.clear();
  return true;
}

// Closes the device and waits for the command; false when it did not end with status 0. A failure
// of the command is explained for the error ending that follows, unless the program is ending for
// another reason. After a failed write the command is stopped first, as what it printed is
// incomplete anyway.
bool shut_down(bool stop_command, bool explain) {
  bool ok = ::close(channel.fd) == 0 || errno == EINTR;
  if (channel.command > 0) {
    if (stop_command) ::kill(channel.command, SIGTERM);
    int status = 0;
    while (::waitpid(channel.command, &status, 0) < 0 && errno == EINTR) {
    }
    const bool ended_well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (explain && (!ended_well || stop_command)) explain_command_failure(status);
    ok = ok && ended_well;
    ::close(channel.command_errors);
  }
  ::sigaction(SIGPIPE, &channel.saved_sigpipe, nullptr);
  const int width = channel.width;
  channel = Channel{};
  channel.width = width;
  return ok;
}

void write_or_fail() {
  if (write_held_bytes()) return;
  shut_down(true);
  raise(ErrorCode::device_io_error);
}

void hold(std::string_view bytes) {
  channel.held += bytes;
  if (channel.held.size() >= block_size) write_or_fail();
}

void send_newline() {
  hold("\r\n");
  channel.column = 0;
}

void send_byte(char byte) {
  hold(std::string_view(&byte, 1));
  const auto code = static_cast<unsigned char>(byte);
  if (code >= 32) {
    ++channel.column;
    if (channel.width != no_limit && channel.column >= channel.width) send_newline();
  } else if (code == '\r') {
    channel.column = 0;
  } else if (code == '\b') {
    channel.column = std::max(0, channel.column - 1);
  }
}

void send_item(std::string_view text, Ending ending) {
  check_for_termination();
  open_channel();
  const bool too_long = static_cast<std::int64_t>(text.size()) > channel.width - channel.column;
  if (channel.width != no_limit && channel.column != 0 && too_long) send_newline();
  for (char byte : text) send_byte(byte);
  if (ending == newline) send_newline();
}

// On the way out after a termination signal: what the printer takes at once is still sent, the
// rest dropped, so a printer that has stopped taking bytes cannot hold the program.
void send_without_waiting() {
  ::fcntl(channel.fd, F_SETFL, ::fcntl(channel.fd, F_GETFL) | O_NONBLOCK);
  std::string_view rest = channel.held;
  while (!rest.empty()) {
    const ssize_t put = write_to_device(rest);
    if (put <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(put));
  }
  abandon_channel();
}

}  // namespace

void printer_text(std::string_view text, Ending ending) {
  send_item(text, ending);
}

void printer_number(double value, Ending ending) {
  send_item(text_of_number(value) + " ", ending);
}

void printer_formatted(std::string_view format, double value, Ending ending) {
  send_item(formatted_number(format, value), ending);
}

void printer_tab(int column) {
  check_for_termination();
  open_channel();
  const int target = (std::max(column, 1) - 1) % channel.width + 1;
  if (channel.column > target - 1) send_newline();
  while (channel.column < target - 1) send_byte(' ');
}

void flush_printer() {
  if (channel.open) write_or_fail();
}

void end_printout() {
  if (channel.command > 0) return close_printer();
  flush_printer();
}

std::string printer_name() {
  const std::string setting = printer_setting();
  if (setting == standard_device) return "LPT1:";
  if (setting.front() == '|') return "THE PRINT COMMAND";
  return setting;
}

void close_printer() {
  if (!channel.open) return;
  if (termination_requested()) return send_without_waiting();
  const bool written = write_held_bytes();
  const bool ended_well = shut_down(!written);
  if (!written || !ended_well) raise(ErrorCode::device_io_error);
}

void set_printer_line_width(int width) {
  if (width < 1 || width > no_limit) raise(ErrorCode::illegal_function_call);
  channel.width = width;
}

int printer_column() {
  return channel.column;
}

}  // namespace console
