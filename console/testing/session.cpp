// Headless program runs and the screen and byte comparisons of the tests.
#include "console/testing/session.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/error.h"

namespace console::testing {
namespace {

std::filesystem::path make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zem-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in the buffer, so `pattern` must be writable and
  // holds the real path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as empty; `has_file` is what tells a missing file from an
// empty one.
std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Stand-ins for the suite's programs, so that a hand-off finds something to run.
std::filesystem::path make_program_dir(const std::filesystem::path& root) {
  const auto dir = root / "bin";
  std::filesystem::create_directory(dir);
  for (const char* name : {"zem", "zemjot", "zemadrs"}) {
    write_bytes(dir / name, "#!/bin/sh\n");
    ::chmod((dir / name).c_str(), 0755);
  }
  return dir;
}

Host test_host(Date date, const HeadlessTerminal& terminal,
               const std::filesystem::path& program_dir, RunResult* result) {
  Host host;
  host.today = [date] { return date; };
  host.now = [&terminal] { return terminal.now(); };
  host.program_dir = program_dir;
  host.exec = [result](const std::string& path) {
    if (result != nullptr) {
      result->handed_over = true;
      result->handed_to = path;
    }
    throw ProgramEnd{0};
  };
  host.report = [result](const std::string& line) {
    if (result == nullptr) return;
    if (result->error_line.empty())
      result->error_line = line;
    else
      result->explanations.push_back(line);
  };
  return host;
}

constexpr char cursor_mark = '^';

// One row of an expectation: the bytes, per cell the attribute to check (-1: any), and the column
// the cursor mark stands at (0: no mark; 81: after the last cell, a wrap pending).
struct ExpectedRow {
  std::string text;
  std::vector<int> attrs;
  int cursor_column = 0;
  int cursor_marks = 0;
};

// Collects plain characters in `pending` and converts them when a mark or a colour run interrupts.
// With `7` in the legend, `A{7:BC}^` gives the text ABC, that colour on columns 2-3 and the cursor
// at column 4.
ExpectedRow parse_row(std::string_view line, const Legend& legend) {
  ExpectedRow row;
  int run_attr = -1;
  std::string pending;
  // Must run before the attribute changes or a column is taken from `row.text`. Attributes are
  // counted after the conversion, because a character of several UTF-8 bytes fills one cell.
  auto flush = [&] {
    const std::string bytes = utf8_to_cp437(pending);
    row.text += bytes;
    row.attrs.insert(row.attrs.end(), bytes.size(), run_attr);
    pending.clear();
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == cursor_mark) {
      pending.push_back(cursor_mark);
      ++i;
    } else if (line[i] == cursor_mark) {
      flush();
      row.cursor_column = static_cast<int>(row.text.size()) + 1;
      ++row.cursor_marks;
    } else if (line[i] == '{' && i + 2 < line.size() && line[i + 2] == ':' &&
               legend.count(line[i + 1])) {
      flush();
      run_attr = legend.at(line[i + 1]);
      i += 2;
    } else if (line[i] == '}' && run_attr >= 0) {
      flush();
      run_attr = -1;
    } else {
      pending.push_back(line[i]);
    }
  }
  flush();
  // A short line stands for a row that is blank to its end: the added spaces are compared, but
  // with -1 their colours are not.
  row.text.resize(Screen::columns, ' ');
  row.attrs.resize(Screen::columns, -1);
  return row;
}

// How often a row stands for itself: "*N" after its closing "|" repeats it N times.
std::size_t repeat_count(std::string_view after_bar) {
  // Anything but a star followed by digits alone counts as one row. `*12` is built up as 1, then 1
  // * 10 + 2, and `*0` drops the row.
  if (after_bar.size() < 2 || after_bar[0] != '*') return 1;
  std::size_t count = 0;
  for (char ch : after_bar.substr(1)) {
    if (ch < '0' || ch > '9') return 1;
    count = count * 10 + static_cast<std::size_t>(ch - '0');
  }
  return count;
}

// Splits the text into rows and drops the line break that follows the opening of a raw string. The
// views returned point into `text`, which must outlive them.
std::vector<std::string_view> expectation_lines(std::string_view text) {
  if (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last bar ends the row, so bars that belong to the screen text are kept.
    const std::size_t bar = line.rfind('|');
    if (bar == std::string_view::npos) {
      // Without a bar, a line of blanks is skipped, such as the indent before the closing quote;
      // other lines are kept whole.
      if (line.find_first_not_of(" \t") != std::string_view::npos) lines.push_back(line);
    } else {
      lines.insert(lines.end(), repeat_count(line.substr(bar + 1)), line.substr(0, bar));
    }
    // Needed before the step below: `npos + 1` is 0, which would remove nothing and repeat the
    // last line for ever.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The row as an expectation line: a caret on the screen written "\\^", the cursor mark where the
// cursor stands when it is on this row.
std::string row_line(const Screen& screen, int r) {
  const std::string text = screen.row_text(r);
  std::string line;
  // Goes one past the last column so that a cursor at 81 is drawn after the final cell, where
  // `parse_row` reads it back as 81.
  for (int c = 1; c <= Screen::columns + 1; ++c) {
    if (r == screen.cursor_row() && c == screen.cursor_column()) line += cursor_mark;
    if (c > Screen::columns) break;
    const char byte = text[static_cast<std::size_t>(c - 1)];
    if (byte == cursor_mark) line += '\\';
    line += cp437_to_utf8(std::string(1, byte));
  }
  return line + "|";
}

// Shows up to 24 bytes, starting 8 before the offset: for offset 20 these are bytes 12 to 35, with
// byte 20 in brackets. When `at` is the end of the bytes, no byte is bracketed.
std::string hex_window(std::string_view bytes, std::size_t at) {
  const std::size_t from = at >= 8 ? at - 8 : 0;
  std::string out;
  // Room for a separator, two hex digits and the closing zero.
  char hex[4];
  for (std::size_t i = from; i < bytes.size() && i < from + 24; ++i) {
    std::snprintf(hex, sizeof hex, i == at ? "[%02X" : " %02X",
                  static_cast<unsigned char>(bytes[i]));
    out += hex;
    if (i == at) out += "]";
  }
  return out;
}

}  // namespace

Session::Session() {
  root_ = make_temp_dir();
  dir_ = root_ / "work";
  std::filesystem::create_directory(dir_);
  program_dir_ = make_program_dir(root_);
}

Session::~Session() {
  // The overload with an error code is used so that a failed removal does not throw out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void Session::put_file(const std::string& name, std::string_view bytes) const {
  write_bytes(dir_ / name, bytes);
}

std::string Session::file(const std::string& name) const {
  return read_bytes(dir_ / name);
}

bool Session::has_file(const std::string& name) const {
  return std::filesystem::exists(dir_ / name);
}

void Session::remove_program(const std::string& name) const {
  std::filesystem::remove(program_dir_ / name);
}

RunResult Session::run(std::string_view module_name, const std::function<void()>& body,
                       const Keys& keys, bool interactive) {
  RunResult result;
  HeadlessTerminal terminal(keys);
  terminal.set_interactive(interactive);
  terminal.set_clock(local_moment(date_, time_.hour, time_.minute, time_.second));
  const auto old_dir = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  result.status =
      run_program(module_name, terminal, test_host(date_, terminal, program_dir_, &result), body);
  std::filesystem::current_path(old_dir);
  result.screen = console::screen();
  result.script_ended = terminal.script_ended();
  result.beeps = terminal.beeps();
  return result;
}

LayerFixture::LayerFixture() : dir_(make_temp_dir()), old_dir_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir_);
  const Date day{1991, 3, 5};
  terminal_.set_clock(local_moment(day, 12, 0));
  attach("ZEMTEST", terminal_, test_host(day, terminal_, dir_, nullptr));
}

LayerFixture::~LayerFixture() {
  try {
    // Comes first, while the test folder still exists and is current. An Error is swallowed
    // because a destructor must not throw.
    clear_all_state();
  } catch (const Error&) {
  }
  std::filesystem::current_path(old_dir_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void LayerFixture::put_file(const std::string& name, std::string_view bytes) const {
  write_bytes(dir_ / name, bytes);
}

std::string LayerFixture::file(const std::string& name) const {
  return read_bytes(dir_ / name);
}

// Writes rows in the form `rows_match` reads, so printed output can serve as an expectation.
// Colours are not shown.
std::string dump(const Screen& screen, int first_row, int last_row) {
  std::string out;
  for (int r = first_row; r <= last_row; ++r) out += row_line(screen, r) + "\n";
  return out;
}

::testing::AssertionResult rows_match(const Screen& screen, int first_row,
                                      std::string_view expected, const Legend& legend) {
  const auto lines = expectation_lines(expected);
  // Repeated rows are already expanded, so three lines from row 5 end at row 7.
  const int last_row = first_row + static_cast<int>(lines.size()) - 1;
  if (first_row < 1 || last_row > Screen::rows) {
    return ::testing::AssertionFailure()
           << "expectation covers rows " << first_row << "-" << last_row;
  }
  std::ostringstream report;
  bool ok = true;
  int cursor_marks = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int r = first_row + static_cast<int>(i);
    const ExpectedRow want = parse_row(lines[i], legend);
    cursor_marks += want.cursor_marks;
    // The cursor is checked only where a row marks it; an expectation without a mark says nothing
    // about it. Several marks are caught by the total after the loop.
    if (want.cursor_marks == 1 &&
        (r != screen.cursor_row() || want.cursor_column != screen.cursor_column())) {
      ok = false;
      report << "cursor at row " << screen.cursor_row() << ", column " << screen.cursor_column()
             << ", expected at row " << r << ", column " << want.cursor_column << "\n";
    }
    const std::string have = screen.row_text(r);
    const bool text_ok = want.text == have;
    std::string colour_faults;
    for (int c = 1; c <= Screen::columns; ++c) {
      const int attr = want.attrs[c - 1];
      if (attr >= 0 && attr != screen.at(r, c).attr) {
        char fault[64];
        std::snprintf(fault, sizeof fault, " col %d: %02X not %02X;", c, screen.at(r, c).attr,
                      attr);
        colour_faults += fault;
      }
    }
    // Rows that differ are gathered instead of stopping at the first, so one failure shows them
    // all, followed by the actual screen.
    if (text_ok && colour_faults.empty()) continue;
    ok = false;
    report << "row " << r << ":\n  expected " << cp437_to_utf8(want.text) << "|\n  actual   "
           << cp437_to_utf8(have) << "|\n";
    if (!colour_faults.empty()) report << "  colours" << colour_faults << "\n";
  }
  if (cursor_marks > 1) {
    ok = false;
    report << "the expectation marks the cursor " << cursor_marks << " times\n";
  }
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << report.str() << "screen:\n"
                                       << dump(screen, first_row, last_row);
}

// Turns a thrown Error into its number so that a test can compare it with an expected one. Other
// exceptions pass through to the caller.
int error_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& error) {
    return code(error.code());
  }
  return no_error;
}

void exit_with(const std::function<int()>& checks) {
  int result = 99;
  try {
    result = checks();
  } catch (...) {
  }
  std::_Exit(result);
}

void become_unprivileged(const std::filesystem::path& dir) {
  if (::geteuid() != 0) return;
  ::chmod(dir.c_str(), 0777);
  if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
    std::_Exit(98);
  }
}

::testing::AssertionResult bytes_match(std::string_view actual, std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // Ends at the first difference or, when one text begins with the other, at the shorter length:
  // `abc` against `abcd` gives 3.
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return ::testing::AssertionFailure()
         << "bytes differ at offset " << at << " (actual " << actual.size() << " bytes, expected "
         << expected.size() << ")\n  actual  " << hex_window(actual, at) << "\n  expected "
         << hex_window(expected, at);
}

}  // namespace console::testing
