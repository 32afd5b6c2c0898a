// The lines, dates and letter keys the calendar's screens read.
#include "zem/input.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/dates.h"
#include "console/line_entry.h"
#include "zem/drawing.h"

namespace zem {

Answer read_line_at(int row, int column, std::string_view prompt, bool trim,
                    const std::function<bool(std::string_view)>& fits) {
  print_at(row, 2, std::string(78, ' '));
  console::locate(row, column);
  Answer answer = console::input_line(prompt, {.esc_cancels = true, .accepts = fits});
  if (!answer || !trim) return answer;
  answer->erase(answer->find_last_not_of(' ') + 1);
  answer->erase(0, std::min(answer->find_first_not_of(' '), answer->size()));
  return answer;
}

std::optional<console::Date> date_of_mmddyyyy(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  const auto number = [text](std::size_t at, std::size_t length) {
    return std::stoi(std::string(text.substr(at, length)));
  };
  const console::Date date{number(4, 4), number(0, 2), number(2, 2)};
  if (!console::is_real_date(date)) return std::nullopt;
  return date;
}

char upper_case(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

bool is_letter_key(std::string_view key, char upper) {
  return key.size() == 1 && upper_case(key[0]) == upper;
}

}  // namespace zem
