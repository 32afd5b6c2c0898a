// The cost of the terminal: bytes and write calls sent for a whole screen and for small changes
// against the bytes of the glyphs themselves, the time from launch to each program's first screen
// beside cat of the same bytes, and the processor time of a program waiting for a key.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "adrs/adrs.h"
#include "bench/address_book.h"
#include "bench/bench.h"
#include "bench/desk_files.h"
#include "bench/launched_program.h"
#include "console/cp437.h"
#include "console/keys.h"
#include "console/ncurses_terminal.h"
#include "console/testing/session.h"
#include "jot/jot.h"
#include "zem/calendar.h"

namespace {

// The descriptor whose write calls are counted, and the count.
std::atomic<int> watched_descriptor{-1};
std::atomic<long> watched_writes{0};

}  // namespace

// This executable's write stands in front of the C library's, counting the calls on the watched
// descriptor: the layer is linked in statically and curses calls through the dynamic linker, so
// the writes of both come here.
extern "C" ssize_t write(int fd, const void* data, size_t size) {
  using WriteFunction = ssize_t (*)(int, const void*, size_t);
  static const auto system_write = reinterpret_cast<WriteFunction>(::dlsym(RTLD_NEXT, "write"));
  if (fd == watched_descriptor.load(std::memory_order_relaxed)) {
    watched_writes.fetch_add(1, std::memory_order_relaxed);
  }
  return system_write(fd, data, size);
}

namespace zem::bench {
namespace {

using Clock = std::chrono::steady_clock;

const winsize desk_size{.ws_row = 25, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};

// The calendar's screen after the keys, drawn headless.
console::Frame calendar_frame(const console::testing::Keys& keys) {
  console::testing::Session session;
  return session.run("ZEM", zem::run, keys).screen.frame();
}

// " met" or " NOT MET" after a target.
const char* verdict(bool met) {
  return met ? ": met" : ": NOT MET";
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

// The least bytes any writer could send xterm for the change, going through the changed cells in
// reading order: a shortest path over the cursor's column. Along a line it writes a cell (a
// changed one, or an unchanged one to bridge a gap), erases a run of blanks (ECH), or moves
// forward (CUF, CHA); a new line is entered by the shortest of CUP, line feeds, CUD or VPA, each
// with CUF, CUB, backspaces, CHA or a carriage return; the last move places the cursor. Attribute
// codes are left out, so that no writer, whatever attributes it sends, goes below it.
class LeastBytes {
 public:
  LeastBytes(const console::Frame& before, const console::Frame& after)
      : before_(before), after_(after) {}

  std::size_t operator()() const {
    constexpr int width = console::screen_columns;
    std::vector<std::size_t> best(width + 1, unreachable);  // by the cursor's column
    best[before_.cursor_column - 1] = 0;
    int line = before_.cursor_row - 1;
    for (int row = 0; row < console::screen_rows; ++row) {
      const std::vector<bool> changed = changes(row);
      const auto first = std::find(changed.begin(), changed.end(), true);
      if (first == changed.end()) continue;
      best =
          along(row, changed, entries(best, line, row, static_cast<int>(first - changed.begin())));
      line = row;
    }
    std::size_t least = unreachable;
    for (int column = 0; column <= width; ++column) {
      if (best[column] == unreachable) continue;
      least = std::min(least, best[column] + entry(line, column, after_.cursor_row - 1,
                                                   after_.cursor_column - 1));
    }
    return least;
  }

 private:
  static constexpr std::size_t unreachable = std::numeric_limits<std::size_t>::max() / 2;

  static std::size_t digits(int value) { return std::to_string(value).size(); }
  static std::size_t absolute(int line, int column) {
    return 4 + digits(line + 1) + digits(column + 1);
  }
  static std::size_t forward(int from, int to) {
    return 3 + std::min(digits(to - from), digits(to + 1));
  }
  static std::size_t sideways(int from, int to) {
    if (from == to) return 0;
    if (to > from) return forward(from, to);
    return std::min<std::size_t>(from - to, 3 + std::min(digits(from - to), digits(to + 1)));
  }
  static std::size_t downwards(int from, int to) {
    if (from == to) return 0;
    if (to < from) return 3 + digits(to + 1);
    return std::min<std::size_t>(to - from, 3 + std::min(digits(to - from), digits(to + 1)));
  }
  // From the cursor at (line, column) to (row, to); past the last column only CUP is sure.
  static std::size_t entry(int line, int column, int row, int to) {
    std::size_t best = absolute(row, to);
    if (column >= console::screen_columns) return best;
    best = std::min(best, downwards(line, row) + sideways(column, to));
    return std::min(best, 1 + downwards(line, row) + sideways(0, to));
  }

  static bool blank(const console::Cell& cell) { return cell.ch == ' ' || cell.ch == 0; }
  const console::Cell& cell(int row, int column) const {
    return after_.cells[row * console::screen_columns + column];
  }
  std::vector<bool> changes(int row) const {
    std::vector<bool> changed(console::screen_columns);
    for (int c = 0; c < console::screen_columns; ++c) {
      const console::Cell& was = before_.cells[row * console::screen_columns + c];
      const console::Cell& is = cell(row, c);
      changed[c] = (was.attr >> 4) != (is.attr >> 4) || blank(was) != blank(is) ||
                   (!blank(is) && (was.ch != is.ch || (was.attr & 15) != (is.attr & 15)));
    }
    return changed;
  }
  std::size_t glyph(int row, int column) const {
    const console::Cell& shown = cell(row, column);
    return console::cp437_to_utf8(std::string(1, static_cast<char>(blank(shown) ? ' ' : shown.ch)))
        .size();
  }

  // The least cost of reaching each column of the row up to its first change.
  std::vector<std::size_t> entries(const std::vector<std::size_t>& best, int line, int row,
                                   int first) const {
    std::vector<std::size_t> cost(console::screen_columns + 1, unreachable);
    for (int from = 0; from <= console::screen_columns; ++from) {
      if (best[from] == unreachable) continue;
      for (int to = 0; to <= first; ++to)
        cost[to] = std::min(cost[to], best[from] + entry(line, from, row, to));
    }
    return cost;
  }

  // From the costs of the cursor's columns on entering the row to those with its changes done.
  std::vector<std::size_t> along(int row, const std::vector<bool>& changed,
                                 std::vector<std::size_t> cost) const {
    constexpr int width = console::screen_columns;
    std::vector<int> next_change(width + 1, width);
    for (int c = width - 1; c >= 0; --c) next_change[c] = changed[c] ? c : next_change[c + 1];
    std::vector<std::size_t> done(width + 1, unreachable);
    auto reach = [&](int column, std::size_t bytes) {
      if (next_change[std::min(column, width)] == width)
        done[column] = std::min(done[column], bytes);
      if (column < width) cost[column] = std::min(cost[column], bytes);
    };
    for (int c = 0; c < width; ++c) {
      if (cost[c] == unreachable) continue;
      if (next_change[c] == width) {
        done[c] = std::min(done[c], cost[c]);
        continue;
      }
      const std::size_t here = cost[c];
      if (c + 1 == width) {
        done[width] = std::min(done[width], here + glyph(row, c));
      } else {
        reach(c + 1, here + glyph(row, c));
      }
      if (!changed[c]) {
        for (int to = c + 1; to <= next_change[c]; ++to) reach(to, here + forward(c, to));
      }
      for (int end = c + 1; end <= width && blank(cell(row, end - 1)) &&
                            (cell(row, end - 1).attr >> 4) == (cell(row, c).attr >> 4);
           ++end) {
        const std::size_t erased = here + 3 + digits(end - c);
        if (next_change[end] == width) done[c] = std::min(done[c], erased);
        for (int to = end; to <= next_change[end] && to < width; ++to)
          reach(to, erased + forward(c, to));
      }
    }
    return done;
  }

  const console::Frame& before_;
  const console::Frame& after_;
};

// The least bytes beside the glyph bytes, the sent bytes' floor that no writer goes below.
std::string least_bytes_note(std::size_t least, std::size_t glyphs, int changes = 1) {
  char text[120];
  std::snprintf(text, sizeof text, "; least any writer sends %.0f, %.2fx the glyphs",
                static_cast<double>(least) / changes,
                static_cast<double>(least) / static_cast<double>(glyphs));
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
  std::size_t show(const console::Frame& frame) { return show_counted(frame).bytes; }

  struct Sent {
    std::size_t bytes = 0;
    long writes = 0;
  };
  // Shows the frame and returns the bytes and the write calls it took.
  Sent show_counted(const console::Frame& frame) {
    watched_writes = 0;
    watched_descriptor = fileno(output_);
    terminal_->show(frame);
    watched_descriptor = -1;
    return {drain(master_).size(), watched_writes.load()};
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
  report(
      "next month (PgDn)", static_cast<double>(month), "bytes",
      against_floor(month, glyph_bytes(next_month, &calendar)) +
          least_bytes_note(LeastBytes(calendar, next_month)(), glyph_bytes(next_month, &calendar)));
}

// The write calls of one refresh of each program's main screens, each shown on a terminal that has
// the screen before it.
ZEM_BENCHMARK(terminal_writes) {
  namespace key = console::key;
  console::testing::Session empty;
  console::testing::Session book;
  write_address_book(book, 9'999);
  console::testing::Session desk;
  write_full_desk(desk.dir());
  const console::Frame menu = book.run("ZEMADRS", adrs::run, {}).screen.frame();
  struct Refresh {
    const char* name;
    console::Frame frame;
    const console::Frame* before;
  };
  const Refresh refreshes[] = {
      {"address book's main menu", menu, nullptr},
      {"record card after the main menu",
       book.run("ZEMADRS", adrs::run,
                {std::string(key::f1), last_name_in_index(9'999) + "\r", "\r"})
           .screen.frame(),
       &menu},
      {"scratch pad's main screen", empty.run("ZEMJOT", jot::run, {}).screen.frame(), nullptr},
      {"calendar, no files", empty.run("ZEM", zem::run, {}).screen.frame(), nullptr},
      {"calendar on the full desk", desk.run("ZEM", zem::run, {}).screen.frame(), nullptr},
  };
  for (const Refresh& refresh : refreshes) {
    PtyTerminal terminal;
    if (refresh.before != nullptr) terminal.show(*refresh.before);
    const PtyTerminal::Sent sent = terminal.show_counted(refresh.frame);
    char reference[160];
    std::snprintf(reference, sizeof reference, "%zu bytes; target 1 write%s", sent.bytes,
                  verdict(sent.writes == 1));
    report(std::string("write calls of one refresh: ") + refresh.name,
           static_cast<double>(sent.writes), "", reference);
  }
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

// A program launched on a terminal of its own, up to its first screen.
struct Launch {
  const char* name;
  std::vector<std::string> argv;
  std::string folder;
  std::string today;
};

// Everything the program sends until it waits for a key, and the write calls it took.
std::pair<std::string, std::int64_t> first_screen(const Launch& launch) {
  LaunchedProgram program(launch.argv, launch.folder, launch.today);
  std::string bytes = drain(program.master(), std::chrono::milliseconds(300));
  return {std::move(bytes), program.write_calls()};
}

// The last bytes of a screen mark its end: nothing follows them until a key.
std::string last_bytes(const std::string& bytes) {
  return bytes.substr(bytes.size() - std::min<std::size_t>(bytes.size(), 48));
}

std::string with_returns(const std::string& bytes) {
  std::string out;
  for (char ch : bytes) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return out;
}

double launch_ms(const std::vector<std::string>& argv, const Launch& launch,
                 std::string_view text) {
  LaunchedProgram program(argv, launch.folder, launch.today);
  return milliseconds(program.wait_for(text));
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Each program's first screen from its launch, beside cat launched the same way to send the same
// bytes: the floor of any program drawing them. The two run in turn, 21 rounds, so that a change
// of the machine's load meets both; the ratio is the median of the rounds' ratios.
ZEM_BENCHMARK(first_screens) {
  console::testing::Session empty;
  console::testing::Session desk;
  write_full_desk(desk.dir());
  const std::string programs = std::string(build_dir());
  const std::string folder = empty.dir().string();
  const Launch launches[] = {
      {"zemadrs, no files", {programs + "/zemadrs"}, folder, "1991-03-05"},
      {"zemjot, no files", {programs + "/zemjot"}, folder, "1991-03-05"},
      {"zem, no files", {programs + "/zem"}, folder, "1991-03-05"},
      {"zem, full desk", {programs + "/zem"}, desk.dir().string(), "1991-03-05"},
  };
  for (const Launch& launch : launches) {
    const auto [bytes, writes] = first_screen(launch);
    const std::string copy = (empty.dir() / "screen.bytes").string();
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << bytes;
    std::vector<double> program_times;
    std::vector<double> cat_times;
    std::vector<double> ratios;
    for (int round = 0; round < 21; ++round) {
      program_times.push_back(launch_ms(launch.argv, launch, last_bytes(bytes)));
      // cat's terminal keeps its line mode, which sends each line feed as a carriage return and
      // a line feed.
      cat_times.push_back(launch_ms({"/bin/cat", copy}, launch, last_bytes(with_returns(bytes))));
      ratios.push_back(program_times.back() / cat_times.back());
    }
    const double ratio = median(ratios);
    char reference[220];
    std::snprintf(reference, sizeof reference,
                  "median of 21 rounds in turn with cat; %zu bytes in %lld writes; cat of the same "
                  "bytes %.2f ms; %.2fx; target at most 1.15x%s",
                  bytes.size(), static_cast<long long>(writes), median(cat_times), ratio,
                  verdict(ratio <= 1.15));
    report(std::string("first screen on a terminal, ") + launch.name, median(program_times), "ms",
           reference);
    std::filesystem::remove(copy);
  }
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

// The processor time over 2 s of a key wait, with no reminder ahead and with one pending (an
// appointment at 12:00 with the clock at 11:00, its reminder due at 11:50).
ZEM_BENCHMARK(idle_processor_time) {
  console::testing::Session desk;
  desk.put_file("ZEMEVT91.FIL", std::string("03051200TEAM MEETING") + std::string(15, ' '));
  const struct {
    const char* name;
    std::string folder;
    std::string today;
  } waits[] = {{"processor time at a key wait over 2 s", "", ""},
               {"processor time at a key wait over 2 s, a reminder pending", desk.dir().string(),
                "1991-03-05 11:00:00"}};
  for (const auto& wait : waits) {
    LaunchedProgram calendar({std::string(build_dir()) + "/zem"}, wait.folder, wait.today);
    calendar.wait_for(last_glyph);
    const double before = calendar.processor_ms();
    const auto until = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < until) {
      drain(calendar.master(),
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()));
    }
    report(wait.name, calendar.processor_ms() - before, "ms", "expected none");
  }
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
  std::size_t least = 0;
  int count = 0;
  for (int round = 0; round < 3; ++round) {
    for (const std::string& move : moves) {
      keys.push_back(move);
      const console::Frame frame = session.run("ZEM", zem::run, keys).screen.frame();
      const std::size_t sent = terminal.show(frame);
      floor += glyph_bytes(frame, &shown);
      least += LeastBytes(shown, frame)();
      shown = frame;
      most = std::max(most, sent);
      total += sent;
      ++count;
    }
  }
  char moved[260];
  const double ratio = static_cast<double>(total) / static_cast<double>(floor);
  std::snprintf(moved, sizeof moved,
                "most of %d moves over %s, mean %.0f, mean floor %.0f glyph bytes, %.2fx; target "
                "at most 300 bytes%s, within 1.2x of the glyphs%s",
                count, days, static_cast<double>(total) / count, static_cast<double>(floor) / count,
                ratio, verdict(most <= 300), verdict(ratio <= 1.2));
  report(name, static_cast<double>(most), "bytes", moved + least_bytes_note(least, floor, count));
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
  console::testing::Session busy;
  write_busy_desk(busy.dir());
  report_cursor_moves(busy, "day cursor move on a busy desk, bytes sent",
                      "days of about 30 tasks, 30 birthdays and 9 appointments each");
  console::testing::Session everyday;
  write_everyday_desk(everyday.dir());
  report_cursor_moves(everyday, "day cursor move on an everyday desk, bytes sent",
                      "days of about four entries each");
  console::testing::Session empty;
  report_cursor_moves(empty, "day cursor move with no files, bytes sent", "empty days");
}

}  // namespace
}  // namespace zem::bench
