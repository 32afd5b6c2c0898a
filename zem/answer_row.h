// The day page's questions: asked on its answer row, with the key bar telling how to answer.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "zem/input.h"

namespace zem {

inline constexpr int shown_row = 21;  // the appointment a question is about
inline constexpr int answer_row = 22;
inline constexpr int day_keys_row = 24;

// Blanks columns 2-79 of the row.
void blank_row(int row);

// The key bar while a question is asked: "[ENTER] ANSWER   [ESC] CANCEL".
void show_question_keys();

// Reads an answer without the blanks around it on the answer row until `accepted` takes it; each
// refusal sounds the bell and asks again. The question keys show while it is asked. Esc cancels: no
// answer.
Answer ask_on_answer_row(std::string_view prompt,
                         const std::function<bool(const std::string&)>& accepted);

// The answer is one of the letters (given in upper case), typed in either case.
bool is_one_of(const std::string& answer, std::string_view letters);

}  // namespace zem
