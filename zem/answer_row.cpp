// The answer row of the day page and the questions read on it.
#include "zem/answer_row.h"

#include "console/console.h"
#include "zem/drawing.h"

namespace zem {

void blank_row(int row) {
  print_at(row, 2, std::string(78, ' '));
}

void show_question_keys() {
  blank_row(day_keys_row);
  print_centred(day_keys_row, "[ENTER] ANSWER   [ESC] CANCEL");
}

Answer ask_on_answer_row(std::string_view prompt,
                         const std::function<bool(const std::string&)>& accepted) {
  show_question_keys();
  for (;;) {
    const Answer answer = read_line_at(answer_row, 3, prompt, true);
    if (!answer || accepted(*answer)) return answer;
    console::beep();
  }
}

bool is_one_of(const std::string& answer, std::string_view letters) {
  return answer.size() == 1 && letters.find(upper_case(answer[0])) != std::string_view::npos;
}

}  // namespace zem
