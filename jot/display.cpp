// DISPLAY: the "SORT CODE: " prompt, the tasks of that sort code listed 17 to a page, and the
// record number typed at a page or final prompt opened in the task form. The same prompt leads to
// the code summary ("CODES"), and the print menu asks it for the printout.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/line_entry.h"
#include "console/record_file.h"
#include "console/text.h"
#include "desk_files/task_file.h"
#include "jot/jot.h"
#include "jot/task_list.h"

namespace jot {
namespace {

constexpr int final_prompt_row = 23;
constexpr std::string_view page_prompt = "REC# TO EDIT OR -1 FOR CALENDAR OR [CR] TO CONTINUE: ";
constexpr std::string_view final_prompt = "# TO EDIT OR [CR] TO CONTINUE: ";

// The record in the buffer as one list line from the cursor: number, initials, task and the date
// in brackets when there is one. Without a date the task runs to its full width.
void write_list_line(std::int64_t record) {
  const std::string task_text = task_field(desk::task);
  const std::string date_text = task_field(desk::date);
  const int initials_length = console::trimmed_length(task_field(desk::initials));
  int task_length = console::trimmed_length(task_text);
  if (task_length >= 57) task_length = 57 - initials_length;
  if (date_text.starts_with("   ")) task_length = 68 - initials_length;
  write_number_and_initials(record);
  console::print_text("-");
  console::print_text(console::left_text(task_text, task_length));
  if (date_text == "      ") {
    console::print_text("", console::newline);
    return;
  }
  write_date(date_text, " [", "] ", console::print_text, console::newline);
}

enum class Choice { go_on, restart, edit };
struct Answer {
  Choice choice = Choice::go_on;
  std::int64_t record = 0;
};

// Asks at the row until the answer is empty, a record number from 1 to count or, where the prompt
// offers it, "-1". Any other answer sounds the bell and the prompt is asked again on a clean row.
Answer ask_record_number(int row, std::string_view prompt, std::int64_t count,
                         bool offers_restart) {
  for (;;) {
    console::locate(row, 1);
    const std::string answer = console::input_field(prompt, console::stay);
    if (answer.empty()) return {};
    if (offers_restart && answer == "-1") return {Choice::restart};
    const std::int64_t record = console::whole_number(console::number_of_text(answer));
    if (record >= 1 && record <= count) return {Choice::edit, record};
    console::beep();
    blank_work_rows(row, row);
  }
}

Next edit_record(Jot& jot, std::int64_t record) {
  console::read_record(desk::task_file_number, record);
  blank_work_rows(5, 24);
  console::locate(5, 1);
  jot.menu_position = late_list_position;  // the position the menu's state holds while editing
  return run_task_form(FormMode::edit, record);
}

Next finish(Jot& jot, const Answer& answer) {
  switch (answer.choice) {
    case Choice::restart:
      return Next::restart;
    case Choice::edit:
      return edit_record(jot, answer.record);
    case Choice::go_on:
      break;
  }
  return Next::menu;
}

Next list_tasks(Jot& jot, const std::string& filter) {
  const std::int64_t count = desk::task_count();
  int row = first_list_row;
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(desk::task_file_number, record);
    if (!is_listed_task(filter)) continue;
    write_list_line(record);
    if (++row < page_full_row) continue;
    const Answer answer = ask_record_number(page_prompt_row, page_prompt, count, true);
    if (answer.choice != Choice::go_on) return finish(jot, answer);
    blank_work_rows(first_list_row, page_prompt_row);
    console::locate(first_list_row, 1);
    row = first_list_row;
  }
  return finish(jot, ask_record_number(final_prompt_row, final_prompt, count, false));
}

}  // namespace

Next run_display(Jot& jot) {
  const std::string filter = read_sort_code();
  if (filter == codes_word) return run_code_summary(jot);
  return list_tasks(jot, filter);
}

}  // namespace jot
