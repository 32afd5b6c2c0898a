// The cost of the terminal: bytes sent for a whole screen and for small changes against the bytes
// of the glyphs themselves, the time from launch to the calendar's first screen, and the processor
// time of a program waiting for a key.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench.h"
#include "console/cp437.h"
#include "console/keys.h"
#include "console/ncurses_terminal.h"
#include "console/testing/session.h"
#include "zem/calendar.h"

namespace zem::bench {
namespace {

using Clock = std::chrono::steady_clock;

const winsize desk_size{.ws_row = 25, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};

// The calendar's screen after the keys, drawn headless.
console::Frame calendar_frame(const console::testing::Keys& keys) {
  console::testing::Session session;
  return session.run("ZEM", zem::run, keys).screen.frame();
}

// The UTF-8 bytes of the glyphs of the cells that differ between two frames (all of them when
// there is no frame before).
std::size_t glyph_bytes(const console::Frame& frame, const console::Frame* before = nullptr) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < frame.cells.size(); ++i) {
    if (before != nullptr && before->cells[i] == frame.cells[i]) continue;
    bytes += console::cp437_to_utf8(std::string(1, static_cast<char>(frame.cells[i].ch))).size();
  }
  return bytes;
}

// Everything the terminal side receives until it has been quiet for the time given.
std::string drain(int master, std::chrono::milliseconds quiet = std::chrono::milliseconds(30)) {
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

// How the bytes sent compare with the bytes of the glyphs drawn. A change also costs the moves of
// the cursor to it and back and the colour, which a handful of cells cannot share out.
std::string against_floor(std::size_t sent, std::size_t floor) {
  char text[160];
  std::snprintf(text, sizeof text, "floor %zu glyph bytes, %.2fx; target within 1.5x", floor,
                static_cast<double>(sent) / static_cast<double>(floor));
  return text;
}

ZEM_BENCHMARK(terminal_bytes) {
  const console::Frame calendar = calendar_frame({});
  const console::Frame next_month = calendar_frame({std::string(console::key::page_down)});
  console::Frame one_cell = calendar;
  one_cell.cells[11 * 80 + 40].ch = 'X';

  int master = -1;
  int slave = -1;
  winsize size = desk_size;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  std::FILE* output = ::fdopen(slave, "w");
  std::FILE* input = ::fdopen(::dup(slave), "r");
  {
    console::NcursesTerminal terminal({.output = output, .input = input, .type = "xterm-256color"});
    terminal.show(calendar);
    const std::size_t full = drain(master).size();
    report("full-screen draw", static_cast<double>(full), "bytes",
           against_floor(full, glyph_bytes(calendar)));
    terminal.show(one_cell);
    const std::size_t cell = drain(master).size();
    report("one-cell change", static_cast<double>(cell), "bytes",
           against_floor(cell, glyph_bytes(one_cell, &calendar)) +
               "; the rest places the cursor there and back and sets the colour");
    terminal.show(calendar);
    drain(master);
    terminal.show(next_month);
    const std::size_t month = drain(master).size();
    report("next month (PgDn)", static_cast<double>(month), "bytes",
           against_floor(month, glyph_bytes(next_month, &calendar)));
  }
  std::fclose(input);
  std::fclose(output);
  ::close(master);
}

// A program started on a terminal of its own, 80x25. Spawned without copying this process, so
// the time measured is the program's own start.
class LaunchedProgram {
 public:
  explicit LaunchedProgram(const std::vector<std::string>& argv) {
    int slave = -1;
    winsize size = desk_size;
    if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0)
      throw std::runtime_error("openpty");
    const std::string slave_name = ::ttyname(slave);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, master_);
    posix_spawn_file_actions_addclose(&actions, slave);
    posix_spawn_file_actions_addopen(&actions, 0, slave_name.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    char term[] = "TERM=xterm-256color";
    char lang[] = "LANG=C.UTF-8";
    char* environment[] = {term, lang, nullptr};
    started_ = Clock::now();
    const int failure =
        ::posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(slave);
    if (failure != 0) throw std::runtime_error("cannot start " + argv[0]);
  }
  ~LaunchedProgram() {
    ::kill(pid_, SIGTERM);
    drain(master_, std::chrono::milliseconds(10));
    ::waitpid(pid_, nullptr, 0);
    ::close(master_);
  }
  LaunchedProgram(const LaunchedProgram&) = delete;
  LaunchedProgram& operator=(const LaunchedProgram&) = delete;

  // Reads until the text has arrived; the time from the launch.
  Clock::duration wait_for(std::string_view text) {
    std::string received;
    char buffer[65536];
    pollfd ready{.fd = master_, .events = POLLIN, .revents = 0};
    while (received.find(text) == std::string::npos) {
      if (::poll(&ready, 1, 2000) <= 0) throw std::runtime_error("no screen from the program");
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) throw std::runtime_error("the program ended before its screen was complete");
      received.append(buffer, static_cast<std::size_t>(n));
    }
    return Clock::now() - started_;
  }

  // User and system time in milliseconds, from /proc/<pid>/stat.
  double processor_ms() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::vector<std::string> values;
    for (std::string value; fields >> value;) values.push_back(value);
    // After the name: state is field 3, utime field 14 and stime field 15 of the whole line.
    const double ticks = std::stod(values.at(11)) + std::stod(values.at(12));
    return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }

  int master() const { return master_; }

 private:
  Clock::time_point started_;
  pid_t pid_ = -1;
  int master_ = -1;
};

double milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// The bottom-right corner of the frame is the last cell of the calendar's first screen.
constexpr std::string_view last_glyph = "\u255D";

std::vector<double> launch_times(const std::vector<std::string>& argv) {
  std::vector<double> times;
  for (int run = 0; run < 21; ++run) {
    LaunchedProgram program(argv);
    times.push_back(milliseconds(program.wait_for(last_glyph)));
  }
  std::sort(times.begin(), times.end());
  return times;
}

ZEM_BENCHMARK(calendar_launch) {
  const std::vector<double> calendar = launch_times({std::string(build_dir()) + "/zem"});
  const std::vector<double> echo = launch_times({"/bin/echo", std::string(last_glyph)});
  char reference[160];
  std::snprintf(reference, sizeof reference,
                "median of %zu, fastest %.2f ms; /bin/echo on the same terminal %.2f ms; target "
                "under 5 ms",
                calendar.size(), calendar.front(), echo[echo.size() / 2]);
  report("zem launch to first complete screen", calendar[calendar.size() / 2], "ms", reference);
}

ZEM_BENCHMARK(idle_processor_time) {
  LaunchedProgram calendar({std::string(build_dir()) + "/zem"});
  calendar.wait_for(last_glyph);
  const double before = calendar.processor_ms();
  const auto until = Clock::now() + std::chrono::seconds(2);
  while (Clock::now() < until) {
    drain(calendar.master(),
          std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()));
  }
  report("processor time at a key wait over 2 s", calendar.processor_ms() - before, "ms",
         "expected none");
}

}  // namespace
}  // namespace zem::bench
