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
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench.h"
#include "bench/desk_files.h"
#include "bench/launched_program.h"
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

// How the bytes sent compare with the bytes of the glyphs drawn. A change also costs the moves of
// the cursor to it and back and the colour, which a handful of cells cannot share out.
std::string against_floor(std::size_t sent, std::size_t floor) {
  char text[160];
  std::snprintf(text, sizeof text, "floor %zu glyph bytes, %.2fx; target within 1.5x", floor,
                static_cast<double>(sent) / static_cast<double>(floor));
  return text;
}

// The terminal backend on a pseudo-terminal of 80x25, with what it sends read back from the master.
class PtyTerminal {
 public:
  PtyTerminal() {
    int slave = -1;
    winsize size = desk_size;
    if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
      throw std::runtime_error("openpty");
    }
    output_ = ::fdopen(slave, "w");
    input_ = ::fdopen(::dup(slave), "r");
    terminal_.emplace(
        console::TerminalLine{.output = output_, .input = input_, .type = "xterm-256color"});
  }
  ~PtyTerminal() {
    terminal_.reset();
    std::fclose(input_);
    std::fclose(output_);
    ::close(master_);
  }
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Shows the frame and returns the bytes it took.
  std::size_t show(const console::Frame& frame) {
    terminal_->show(frame);
    return drain(master_).size();
  }

 private:
  int master_ = -1;
  std::FILE* output_ = nullptr;
  std::FILE* input_ = nullptr;
  std::optional<console::NcursesTerminal> terminal_;
};

ZEM_BENCHMARK(terminal_bytes) {
  const console::Frame calendar = calendar_frame({});
  const console::Frame next_month = calendar_frame({std::string(console::key::page_down)});
  console::Frame one_cell = calendar;
  one_cell.cells[11 * 80 + 40].ch = 'X';

  PtyTerminal terminal;
  const std::size_t full = terminal.show(calendar);
  report("full-screen draw", static_cast<double>(full), "bytes",
         against_floor(full, glyph_bytes(calendar)));
  const std::size_t cell = terminal.show(one_cell);
  report("one-cell change", static_cast<double>(cell), "bytes",
         against_floor(cell, glyph_bytes(one_cell, &calendar)) +
             "; the rest places the cursor there and back and sets the colour");
  terminal.show(calendar);
  const std::size_t month = terminal.show(next_month);
  report("next month (PgDn)", static_cast<double>(month), "bytes",
         against_floor(month, glyph_bytes(next_month, &calendar)));
}

double milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// The bottom-right corner of the frame is the last cell of the calendar's first screen.
constexpr std::string_view last_glyph = "\u255D";

std::vector<double> launch_times(const std::vector<std::string>& argv,
                                 const std::string& folder = "", const std::string& today = "") {
  std::vector<double> times;
  for (int run = 0; run < 21; ++run) {
    LaunchedProgram program(argv, folder, today);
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

// The bytes the moves of a walk over the month send: each round one day on and one week down, so
// every move meets new days, from 03-05 to 03-29.
void report_cursor_moves(console::testing::Session& session, const char* name, const char* days) {
  namespace key = console::key;
  const std::vector<std::string> moves = {std::string(key::right), std::string(key::right),
                                          std::string(key::down), std::string(key::left)};
  PtyTerminal terminal;
  console::testing::Keys keys;
  console::Frame shown = session.run("ZEM", zem::run, keys).screen.frame();
  terminal.show(shown);
  std::size_t most = 0;
  std::size_t total = 0;
  std::size_t floor = 0;
  int count = 0;
  for (int round = 0; round < 3; ++round) {
    for (const std::string& move : moves) {
      keys.push_back(move);
      const console::Frame frame = session.run("ZEM", zem::run, keys).screen.frame();
      const std::size_t sent = terminal.show(frame);
      floor += glyph_bytes(frame, &shown);
      shown = frame;
      most = std::max(most, sent);
      total += sent;
      ++count;
    }
  }
  char moved[200];
  std::snprintf(moved, sizeof moved,
                "most of %d moves over %s, mean %.0f, mean floor %.0f glyph bytes; target at most "
                "300 bytes",
                count, days, static_cast<double>(total) / count,
                static_cast<double>(floor) / count);
  report(name, static_cast<double>(most), "bytes", moved);
}

// The calendar on the full desk: launch to the first complete screen, the most memory resident,
// and the bytes a move of the day cursor sends to the terminal.
ZEM_BENCHMARK(calendar_full_desk) {
  console::testing::Session session;
  write_full_desk(session.dir());
  const std::string program = std::string(build_dir()) + "/zem";
  const std::string folder = session.dir().string();
  const std::vector<double> times = launch_times({program}, folder, "1991-03-05");
  char reference[160];
  std::snprintf(reference, sizeof reference,
                "median of %zu, fastest %.2f ms; 10,000 tasks, 9,999 people, 3,000 appointments; "
                "target under 10 ms",
                times.size(), times.front());
  report("zem launch to first complete screen, full desk", times[times.size() / 2], "ms",
         reference);
  {
    LaunchedProgram calendar({program}, folder, "1991-03-05");
    calendar.wait_for(last_glyph);
    report("zem peak resident memory, full desk",
           static_cast<double>(calendar.peak_memory_kb()) / 1024.0, "MB", "target at most 8 MB");
  }

  report_cursor_moves(session, "day cursor move on the full desk, bytes sent",
                      "days of 14 or more entries each");
  console::testing::Session everyday;
  write_everyday_desk(everyday.dir());
  report_cursor_moves(everyday, "day cursor move on an everyday desk, bytes sent",
                      "days of about four entries each");
  console::testing::Session empty;
  report_cursor_moves(empty, "day cursor move with no files, bytes sent", "empty days");
}

}  // namespace
}  // namespace zem::bench
