// Programs on a pseudo-terminal of their own: spawning, reading what they draw, typing keys, and
// their processor time and peak memory from /proc.
#include "bench/launched_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "tests/process/test_clock.h"

namespace zem::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Runs a program in a session of its own on a pseudo-terminal of 25 rows by 80 columns and drives
// it from the master end. The constructor starts it; wait_for and type then gather its output in
// received_ through receive. The figures come from /proc under pid_, which stays this program's
// until the destructor reaps it.
const winsize desk_size{.ws_row = 25, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};

}  // namespace

// The time limit starts afresh after every read, so it bounds the gap between two pieces of output
// and not the whole call. A closed terminal ends the loop quietly, where receive would throw.
std::string drain(int master, std::chrono::milliseconds quiet) {
  std::string received;
  pollfd ready{.fd = master, .events = POLLIN, .revents = 0};
  char buffer[65536];
  while (::poll(&ready, 1, static_cast<int>(quiet.count())) > 0) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  return received;
}

LaunchedProgram::LaunchedProgram(const std::vector<std::string>& argv, const std::string& directory,
                                 const std::string& today,
                                 const std::vector<std::string>& settings) {
  int slave = -1;
  winsize size = desk_size;
  if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty");
  }
  const std::string slave_name = ::ttyname(slave);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, master_);
  posix_spawn_file_actions_addclose(&actions, slave);
  posix_spawn_file_actions_addopen(&actions, 0, slave_name.c_str(), O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, 0, 1);
  posix_spawn_file_actions_adddup2(&actions, 0, 2);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> all_settings{"TERM=xterm-256color", "LANG=C.UTF-8"};
  if (!today.empty()) {
    std::ranges::copy(test_clock::environment(ZEM_BUILD_DIR, today),
                      std::back_inserter(all_settings));
  }
  std::ranges::copy(settings, std::back_inserter(all_settings));
  std::vector<char*> environment;
  for (std::string& setting : all_settings) environment.push_back(setting.data());
  environment.push_back(nullptr);
  started_ = last_arrival_ = Clock::now();
  const int failure =
      ::posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(slave);
  if (failure != 0) throw std::runtime_error("cannot start " + argv[0]);
}

LaunchedProgram::~LaunchedProgram() {
  ::kill(pid_, SIGTERM);
  // Takes what is still being drawn, as a program stuck on a full terminal might not end, and
  // waitpid has no time limit.
  drain(master_, std::chrono::milliseconds(10));
  ::waitpid(pid_, nullptr, 0);
  ::close(master_);
}

// The result counts from the program's start, not from this call. The search is over raw bytes, so
// a text broken up by cursor movements is not found. The five seconds limit each wait for output,
// not the whole.
Clock::duration LaunchedProgram::wait_for(std::string_view text) {
  pollfd ready{.fd = master_, .events = POLLIN, .revents = 0};
  while (received_.find(text) == std::string::npos) {
    if (::poll(&ready, 1, 5000) <= 0) throw std::runtime_error("no screen from the program");
    receive();
  }
  // Also drops whatever arrived after the text, so the next wait needs new output.
  received_.clear();
  return Clock::now() - started_;
}

void LaunchedProgram::receive() {
  if (!take_arrived()) throw std::runtime_error("the program ended before its screen was complete");
}

bool LaunchedProgram::take_arrived() {
  char buffer[65536];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  last_arrival_ = Clock::now();
  received_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

void LaunchedProgram::type(std::string_view keys) {
  received_.clear();
  while (!keys.empty()) {
    // Watches both directions: a program redrawing after each key could fill the terminal with
    // output nobody reads and then stop taking keys.
    pollfd ends[] = {{.fd = master_, .events = POLLIN | POLLOUT, .revents = 0}};
    if (::poll(ends, 1, 5000) <= 0) throw std::runtime_error("the program takes no keys");
    if (ends[0].revents & POLLIN) receive();
    if (ends[0].revents & POLLOUT) {
      // A write may take fewer bytes than offered, so only those taken are removed. The 5,888
      // bytes typed by the scratch pad's memory benchmark need at least 23 rounds.
      const ssize_t put = ::write(master_, keys.data(), std::min<std::size_t>(keys.size(), 256));
      if (put < 0) throw std::runtime_error("cannot type to the program");
      keys.remove_prefix(static_cast<std::size_t>(put));
    }
  }
}

// The output is thrown away and never reaches received_, so a later wait_for cannot find it.
void LaunchedProgram::wait_until_quiet(std::chrono::milliseconds quiet) {
  drain(master_, quiet);
}

LaunchedProgram::Drawn LaunchedProgram::drawn_until_quiet(std::chrono::milliseconds quiet) {
  pollfd ready{.fd = master_, .events = POLLIN, .revents = 0};
  while (::poll(&ready, 1, static_cast<int>(quiet.count())) > 0 && take_arrived()) {
  }
  Drawn drawn{std::move(received_), last_arrival_};
  received_.clear();
  return drawn;
}

double LaunchedProgram::processor_ms() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  // The name stands in parentheses and may itself hold spaces or a parenthesis, so the split
  // starts after the last one. Index 0 is then field 3, which puts field 14 at index 11.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::vector<std::string> values;
  for (std::string value; fields >> value;) values.push_back(value);
  // After the name: state is field 3, utime field 14 and stime field 15 of the whole line.
  const double ticks = std::stod(values.at(11)) + std::stod(values.at(12));
  return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The kernel keeps only the first 15 characters of a name. If the file cannot be read, the result
// is empty.
std::string LaunchedProgram::running_program() const {
  std::ifstream comm("/proc/" + std::to_string(pid_) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

namespace {

// A count of /proc/<pid>/io, such as "syscr:".
std::int64_t io_count(pid_t pid, std::string_view field) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string line; std::getline(io, line);) {
    if (line.starts_with(field)) return std::stoll(line.substr(field.size()));
  }
  throw std::runtime_error("the program's " + std::string(field) + " count cannot be read");
}

}  // namespace

std::int64_t LaunchedProgram::read_calls() const {
  return io_count(pid_, "syscr:");
}

std::int64_t LaunchedProgram::write_calls() const {
  return io_count(pid_, "syscw:");
}

// A program that has ended but is not yet reaped has no such line, so this must be asked while it
// runs.
long LaunchedProgram::peak_memory_kb() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  throw std::runtime_error("the program's peak memory cannot be read");
}

}  // namespace zem::bench
