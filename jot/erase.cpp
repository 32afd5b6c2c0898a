// ERASE: the tasks of one sort code listed with their record numbers, the numbers of the tasks to
// delete typed in (each mark is written at once), then every task marked for deletion shown for
// confirmation and blanked in place. Also the screen pieces SUBTRACT and the done-file reports
// share with it: the sort-code prompt below the frame, answers read in place, the confirmation.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/line_entry.h"
#include "console/record_file.h"
#include "console/text.h"
#include "jot/jot.h"
#include "jot/task_file.h"

namespace jot {
namespace {

constexpr int first_list_row = 6;
constexpr int page_full_row = 23;  // 17 lines, rows 6-22, fill a page
constexpr int page_prompt_row = 24;
constexpr int question_row = 23;
constexpr int confirmation_page_lines = 17;
constexpr int longest_listed_task = 63;
constexpr int confirmed_task_width = 55;
constexpr std::string_view hidden_task = "     ";  // a task beginning so is not listed
constexpr std::string_view page_prompt = "REC# TO DELETE OR -1 FOR CALENDAR OR [CR] TO CONTINUE: ";
constexpr std::string_view final_prompt = "# TO DELETE OR [CR] TO CONTINUE: ";
constexpr std::string_view deletion_question =
    "THE ITEMS ABOVE ARE MARKED FOR DELETION.  DELETE (Y/N) ";
constexpr std::string_view continue_prompt = "[CR] TO CONTINUE... ";

std::string task_field(int index) {
  return console::field(task_file_number, index);
}

// " [MM-DD-YY] " from a stored MMDDYY, each piece its own item as the fit rule sees it.
void print_bracketed_date(const std::string& date_text) {
  console::print_text(" [");
  console::print_text(console::mid_text(date_text, 1, 2));
  console::print_text("-");
  console::print_text(console::mid_text(date_text, 3, 2));
  console::print_text("-");
  console::print_text(console::mid_text(date_text, 5, 2));
  console::print_text("] ");
}

// "###-(initials)-" for the record in the buffer, the initials without their trailing spaces.
void print_number_and_initials(std::int64_t record) {
  const std::string initials_text = task_field(initials);
  console::print_formatted("###", static_cast<double>(record));
  console::print_text("-(");
  console::print_text(console::left_text(initials_text, console::trimmed_length(initials_text)));
  console::print_text(")");
}

// The list line: the task without its trailing spaces and at most 63 characters of it, the date
// only when there is one and the task is shorter.
void write_list_line(std::int64_t record) {
  const std::string task_text = task_field(task);
  const std::string date_text = task_field(date);
  const int task_length = std::min(console::trimmed_length(task_text), longest_listed_task);
  print_number_and_initials(record);
  console::print_text("-");
  console::print_text(console::left_text(task_text, task_length));
  if (date_text != "      " && task_length < longest_listed_task) print_bracketed_date(date_text);
  console::print_text("", console::newline);
}

// The confirmation line: always 55 characters of the task as stored, the date whenever its first
// three characters are not spaces.
void write_confirmation_line(std::int64_t record) {
  const std::string date_text = task_field(date);
  print_number_and_initials(record);
  console::print_text("-");
  console::print_text(console::left_text(task_field(task), confirmed_task_width));
  if (!date_text.starts_with("   ")) print_bracketed_date(date_text);
  console::print_text("", console::newline);
}

void blank_list_rows() {
  blank_work_rows(first_list_row, page_prompt_row);
  console::locate(first_list_row, 1);
}

// Spaces over what was typed from (row, column) up to the cursor; the cursor goes back to where
// the answer began (the next row when it began at a pending wrap).
void wipe_answer(int row, int column) {
  if (column > console::Screen::columns) {
    row = std::min(row + 1, console::Screen::window_rows);
    column = 1;
  }
  const int end_row = console::cursor_row();
  const int end_column = console::cursor_column();
  for (int r = row; r <= end_row; ++r) {
    const int from = r == row ? column : 1;
    const int to = r == end_row ? end_column : console::Screen::columns + 1;
    if (from >= to) continue;
    console::locate(r, from);
    console::print_text(std::string(static_cast<std::size_t>(to - from), ' '));
  }
  console::locate(row, column);
}

void mark_for_deletion(std::int64_t record) {
  console::read_record(task_file_number, record);
  console::set_field(task_file_number, delete_mark, "Y ");
  console::set_field(task_file_number, subtract_mark, "  ");
  console::write_record(task_file_number, record);
}

bool is_marked_for_deletion() {
  return task_field(delete_mark).starts_with("Y");
}

Next confirm_and_delete() {
  if (confirm_marked_tasks(delete_mark, deletion_question) != "Y") return Next::restart;
  const std::int64_t count = task_count();
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(task_file_number, record);
    if (is_marked_for_deletion()) write_blank_task(record);
  }
  return Next::restart;
}

// At the page prompt and while marking: Enter, "-1" or a record number.
std::function<bool(const std::string&)> accepts_enter_minus_one_or_record(std::int64_t count) {
  return [count](const std::string& typed) {
    return typed.empty() || typed == "-1" || is_record_number(typed, count);
  };
}

// Marks the record of the answer, then goes on reading numbers behind a slash on the same row.
Next mark_records(std::string answer, std::int64_t count) {
  for (;;) {
    mark_for_deletion(record_number_of(answer));
    console::print_text("/");
    answer = read_answer(accepts_enter_minus_one_or_record(count));
    if (answer == "-1") return Next::restart;
    if (answer.empty()) return confirm_and_delete();
  }
}

bool is_listed(const std::string& filter) {
  return matches_sort_code(task_field(initials), filter) &&
         !task_field(task).starts_with(hidden_task);
}

}  // namespace

std::string read_sort_code_below_frame() {
  console::locate(5, 1);
  console::print_text(std::string(79, ' '), console::newline);
  console::locate(5, 30);
  console::set_colour(15, 0);
  console::print_text("SORT CODE: ");
  console::set_colour(0, 3);
  console::print_text(std::string(10, ' '), console::newline);
  console::locate(5, 41);
  std::string filter = console::input_field("", console::newline);
  console::set_colour(15, 0);
  return filter;
}

void blank_rows_to_column_79(int first, int last) {
  const std::string spaces(79, ' ');
  for (int row = first; row <= last; ++row) {
    console::locate(row, 1);
    console::print_text(spaces);
  }
}

std::string read_answer(const std::function<bool(const std::string&)>& accepted) {
  const int row = console::cursor_row();
  const int column = console::cursor_column();
  for (;;) {
    std::string answer = console::input_field("", console::stay);
    if (accepted(answer)) return answer;
    console::beep();
    wipe_answer(row, column);
  }
}

std::int64_t record_number_of(std::string_view answer) {
  return console::whole_number(console::number_of_text(answer));
}

bool is_record_number(std::string_view answer, std::int64_t count) {
  const std::int64_t record = record_number_of(answer);
  return record >= 1 && record <= count;
}

std::string confirm_marked_tasks(int mark_field, std::string_view question) {
  blank_list_rows();
  const std::int64_t count = task_count();
  int lines = 0;
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(task_file_number, record);
    if (!task_field(mark_field).starts_with("Y")) continue;
    if (lines == confirmation_page_lines) {
      console::locate(page_prompt_row, 1);
      console::input_field(continue_prompt, console::stay);
      blank_list_rows();
      lines = 0;
    }
    write_confirmation_line(record);
    ++lines;
  }
  console::locate(question_row, 1);
  return console::input_field(question, console::stay);
}

Next run_erase(Jot& /*jot*/) {
  const std::string filter = read_sort_code_below_frame();
  const std::int64_t count = task_count();
  int row = first_list_row;
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(task_file_number, record);
    if (!is_listed(filter)) continue;
    write_list_line(record);
    if (++row < page_full_row) continue;
    console::locate(page_prompt_row, 1);
    console::print_text(page_prompt);
    const std::string answer = read_answer(accepts_enter_minus_one_or_record(count));
    if (answer == "-1") return Next::restart;
    if (!answer.empty()) return mark_records(answer, count);
    blank_list_rows();
    row = first_list_row;
  }
  console::locate(question_row, 1);
  console::print_text(final_prompt);
  const std::string answer = read_answer([count](const std::string& typed) {
    return typed.empty() || is_record_number(typed, count);
  });
  if (answer.empty()) return confirm_and_delete();
  return mark_records(answer, count);
}

}  // namespace jot
