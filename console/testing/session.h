// Headless runs of a whole program for screen tests: a fresh temporary directory with fixture
// files, a fixed date, a key script; afterwards the final screen, the files, the printer bytes and
// whether the program handed over to the calendar.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/error.h"
#include "console/lifecycle.h"
#include "console/screen.h"
#include "console/testing/headless_terminal.h"

namespace console::testing {

struct RunResult {
  Screen screen;             // the screen as the program left it
  int status = 0;            // exit status of run_program
  bool handed_over = false;  // start_program reached its exec
  std::string handed_to;     // the path it would have run
  bool script_ended = false;
  int beeps = 0;
  std::string error_line;  // what the error ending repeated on standard error, "" if none
  std::vector<std::string> explanations;  // the lines that followed it there

  std::string row(int r) const { return screen.row_text(r); }
};

class Session {
 public:
  // A new temporary directory (removed again by the destructor), the date 03-05-1991 and the
  // clock at its local noon (the clock then moves on only by the key script's pauses and waits).
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void set_date(int year, int month, int day) { date_ = {year, month, day}; }
  void set_time(int hour, int minute, int second = 0) { time_ = {hour, minute, second}; }
  const std::filesystem::path& dir() const { return dir_; }
  void put_file(const std::string& name, std::string_view bytes) const;
  std::string file(const std::string& name) const;  // "" when missing
  bool has_file(const std::string& name) const;
  std::string printer() const { return file("LPT1.PRN"); }
  // Takes one of the stand-ins for the suite's programs (zem, zemjot, zemadrs) away.
  void remove_program(const std::string& name) const;

  // Runs the program body in the directory with the key script.
  RunResult run(std::string_view module_name, const std::function<void()>& body, const Keys& keys,
                bool interactive = false);

 private:
  std::filesystem::path root_;
  std::filesystem::path dir_;
  std::filesystem::path program_dir_;
  Date date_{1991, 3, 5};
  struct {
    int hour = 12;
    int minute = 0;
    int second = 0;
  } time_;
};

// Sets up the layer alone on a headless terminal in a temporary directory, for tests of single
// calls (line entry, record files, printer) without a program around them.
class LayerFixture : public ::testing::Test {
 protected:
  LayerFixture();
  ~LayerFixture() override;
  // Queues keys for the next wait_key / read_key calls.
  void type(const Keys& keys) { terminal_.add_keys(keys); }
  HeadlessTerminal& terminal() { return terminal_; }
  const std::filesystem::path& dir() const { return dir_; }
  void put_file(const std::string& name, std::string_view bytes) const;
  std::string file(const std::string& name) const;

 private:
  HeadlessTerminal terminal_;
  std::filesystem::path dir_;
  std::filesystem::path old_dir_;
};

// The screen rows in the expectation format: one line per row, UTF-8 glyphs, closed by "|", the
// cursor marked by "^" on its row and a caret of the screen written "\\^".
std::string dump(const Screen& screen, int first_row = 1, int last_row = Screen::rows);

// Colour legend for expectations: a letter names an attribute, written as {c:text} in the rows.
using Legend = std::map<char, std::uint8_t>;
constexpr std::uint8_t colour(int foreground, int background) {
  return make_attribute(foreground, background);
}

// Compares rows first_row.. with the expected text, written without indentation: a leading and a
// trailing line break are ignored, then one line per row, closed by its last "|" (a shorter row
// means blanks up to column 80); "|*N" closes a row that stands for N equal rows. Glyphs are
// written in UTF-8; a run {c:text} also checks that its cells have the legend's attribute c. A "^"
// takes no cell: it marks where the cursor stands (before the next cell; just before the "|" of a
// full row for a pending wrap), and the cursor is checked only when one row has it; "\\^" is a
// caret on the screen. On a mismatch both screens are shown, differing rows marked.
::testing::AssertionResult rows_match(const Screen& screen, int first_row,
                                      std::string_view expected, const Legend& legend = {});

// The code of the error a call raises, as a number for tables of cases; no_error when it raises
// none.
inline constexpr int no_error = -1;
constexpr int code(ErrorCode error) {
  return static_cast<int>(error);
}
int error_of(const std::function<void()>& call);

// Ends a death-test child with the result of the checks: 0 when all held, 99 when they threw.
[[noreturn]] void exit_with(const std::function<int()>& checks);
// Gives up the privileges of root in a death-test child (user and group 65534, no further groups,
// the folder opened to everyone), so that file permissions apply; a child that cannot ends with 98.
void become_unprivileged(const std::filesystem::path& dir);

// Bytes compared with the first differing offset and a hex window of both on a mismatch.
::testing::AssertionResult bytes_match(std::string_view actual, std::string_view expected);

}  // namespace console::testing

#define EXPECT_ROWS(screen, first_row, ...) \
  EXPECT_TRUE(::console::testing::rows_match((screen), (first_row), __VA_ARGS__))
#define EXPECT_BYTES(actual, expected) \
  EXPECT_TRUE(::console::testing::bytes_match((actual), (expected)))
