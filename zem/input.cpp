// The lines and letter keys the calendar's screens read.
#include "zem/input.h"

#include <algorithm>

#include "console/console.h"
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

bool is_letter_key(std::string_view key, char upper) {
  return key.size() == 1 && (key[0] == upper || key[0] == upper - 'A' + 'a');
}

}  // namespace zem
