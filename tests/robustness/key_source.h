// Random keys for a program, weighted by what the screen shows: at a menu mostly its letters and
// function keys, at a prompt for a record number mostly numbers in and out of range, at a form
// field texts around the field's width with commas, quotes, odd bytes and editing keys, at a
// question mostly Y, N and Enter. A tenth of the keys are any key at all.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/testing/headless_terminal.h"
#include "tests/robustness/file_watch.h"
#include "tests/robustness/world.h"

namespace zem::robustness {

// What the screen asks for at a key wait.
enum class Context {
  menu,           // the scratch pad's menu bar
  main_menu,      // the address book's main menu
  record_card,    // the address book's card with its key line
  sort_code,      // a sort-code prompt
  last_name,      // the search's name prompt
  record_number,  // a prompt for a record number or an index position
  form_field,     // a field of a form
  comment_line,   // a comment line of the address book
  question,       // a Y/N confirmation
  choice,         // the print menu's choice
  go_on,          // a prompt that waits for Enter
  any_key,        // the help screen
  month,          // the calendar's month screen
  day_page,       // the calendar's day page
  unknown,
};
inline constexpr int context_count = static_cast<int>(Context::unknown) + 1;
const char* context_name(Context context);

// Reads the context from the screen at a key wait.
Context context_of(Program program, const console::Screen& screen);

class KeySource {
 public:
  KeySource(Program program, std::uint64_t seed, const FileWatch& watch)
      : program_(program), random_(seed), watch_(watch) {}

  // The next few keys for the screen: one key, or an answer ended by Enter.
  console::testing::Keys next(const console::Screen& screen);
  Context last_context() const { return last_context_; }

 private:
  console::testing::Keys for_context(Context context, const console::Screen& screen);
  console::testing::Keys menu_keys();
  console::testing::Keys main_menu_keys();
  console::testing::Keys card_keys();
  console::testing::Keys month_keys();
  console::testing::Keys day_page_keys();
  console::testing::Keys calendar_answer(const console::Screen& screen);
  std::optional<console::testing::Keys> repeat_answer(const std::string& prompt);
  console::testing::Keys form_answer(const console::Screen& screen);
  std::string record_number_answer();
  std::string sort_code_answer();
  std::string last_name_answer();
  std::string question_answer();
  std::string text(std::size_t length);
  std::string any_key();
  std::string one_of(const std::vector<std::string>& texts);
  // A random field of a random record of the file (trailing spaces dropped).
  std::string stored_field(std::size_t file, std::size_t offset, std::size_t width);
  std::int64_t record_count() const;
  console::testing::Keys typed(std::string answer);
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
  std::size_t below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

  Program program_;
  std::mt19937_64 random_;
  const FileWatch& watch_;
  Context last_context_ = Context::unknown;
};

}  // namespace zem::robustness
