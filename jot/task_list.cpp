// The list pieces several scratch-pad screens share: the sort-code prompts, the listed tasks, the
// line start and the date, answers read in place and the confirmation of marked tasks.
#include "jot/task_list.h"

#include <algorithm>

#include "console/console.h"
#include "console/line_entry.h"
#include "console/record_file.h"
#include "console/text.h"
#include "desk_files/task_file.h"
#include "jot/jot.h"

namespace jot {
namespace {

// Draws and reads the parts of the task screens around one shared state, the task record in the
// file buffer. The field, filter and mark checks and the line writers look at whichever record was
// read last, so a record must be read before they are called; a record number passed to a writer
// is only printed. The confirmation runs the whole path: it reads each record, tests its mark,
// writes its line and asks at the end. The prompts share the screen's cursor and colour in the
// same way, so their steps depend on order.
constexpr int question_row = 23;
constexpr int confirmation_page_lines = 17;
// A dated line takes 3 + 2 + 1 + 1 + 55 + 12 = 74 columns besides the initials, which leaves
// little room for a wider task text.
constexpr int confirmed_task_width = 55;
constexpr std::string_view hidden_task = "     ";  // a task beginning so is not listed
constexpr std::string_view continue_prompt = "[CR] TO CONTINUE... ";

// Leaves colour 0 on 3 in force so that the spaces printed next paint the box;
// read_sort_code_in_box puts 15 on 0 back.
void write_sort_code_box() {
  console::locate(5, 30);
  console::set_colour(15, 0);
  console::print_text("SORT CODE: ");
  console::set_colour(0, 3);
}

std::string read_sort_code_in_box() {
  // The prompt's 11 characters fill columns 30 to 40, so the box starts at 41. Locating again
  // brings the cursor back from the end of the painted spaces.
  console::locate(5, 41);
  std::string filter = console::input_field("", console::newline);
  console::set_colour(15, 0);
  return filter;
}

// Spaces over what was typed from (row, column) up to the cursor; the cursor goes back to where
// the answer began (the next row when it began at a pending wrap).
void wipe_answer(int row, int column) {
  if (column > console::Screen::columns) {
    row = std::min(row + 1, console::Screen::window_rows);
    column = 1;
  }
  // The end must be taken before the loop moves the cursor. It is exclusive: an answer from row
  // 10, column 75 with the cursor at row 11, column 4 clears columns 75-80, then 1-3.
  const int end_row = console::cursor_row();
  const int end_column = console::cursor_column();
  for (int r = row; r <= end_row; ++r) {
    const int from = r == row ? column : 1;
    const int to = r == end_row ? end_column : console::Screen::columns + 1;
    // An empty answer leaves the cursor where it began, so there is nothing to clear.
    if (from >= to) continue;
    console::locate(r, from);
    console::print_text(std::string(static_cast<std::size_t>(to - from), ' '));
  }
  console::locate(row, column);
}

// The confirmation line: always 55 characters of the task as stored, the date whenever its first
// three characters are not spaces.
void write_confirmation_line(std::int64_t record) {
  const std::string date_text = task_field(desk::date);
  write_number_and_initials(record);
  console::print_text("-");
  console::print_text(console::left_text(task_field(desk::task), confirmed_task_width));
  if (!date_text.starts_with("   "))
    write_date(date_text, " [", "] ", console::print_text, console::stay);
  console::print_text("", console::newline);
}

}  // namespace

std::string read_sort_code() {
  blank_work_rows(5, 23);
  write_sort_code_box();
  console::print_text(std::string(10, ' '));
  return read_sort_code_in_box();
}

std::string read_sort_code_below_frame() {
  console::locate(5, 1);
  console::print_text(std::string(79, ' '), console::newline);
  write_sort_code_box();
  console::print_text(std::string(10, ' '), console::newline);
  return read_sort_code_in_box();
}

std::string task_field(int index) {
  return console::field(desk::task_file_number, index);
}

bool is_listed_task(std::string_view filter) {
  return desk::matches_sort_code(task_field(desk::initials), filter) &&
         !task_field(desk::task).starts_with(hidden_task);
}

bool is_marked(int mark_field) {
  return desk::is_marked(task_field(mark_field));
}

void write_number_and_initials(std::int64_t record) {
  const std::string initials_text = task_field(desk::initials);
  console::print_formatted("###", static_cast<double>(record));
  console::print_text("-(");
  console::print_text(console::left_text(initials_text, console::trimmed_length(initials_text)));
  console::print_text(")");
}

void write_date(std::string_view date_text, std::string_view open, std::string_view close,
                ItemWriter write, console::Ending ending) {
  write(open, console::stay);
  // Positions count from 1, so "122626" gives 12, 26 and 26, written as 12-26-26. Only the closing
  // piece takes the caller's ending; the others keep the cursor on the line.
  write(console::mid_text(date_text, 1, 2), console::stay);
  write("-", console::stay);
  write(console::mid_text(date_text, 3, 2), console::stay);
  write("-", console::stay);
  write(console::mid_text(date_text, 5, 2), console::stay);
  write(close, ending);
}

void blank_rows_to_column_79(int first, int last) {
  const std::string spaces(79, ' ');
  for (int row = first; row <= last; ++row) {
    console::locate(row, 1);
    console::print_text(spaces);
  }
}

std::string read_answer(const std::function<bool(const std::string&)>& accepted) {
  // Saved once, before the first read, so that each retry starts at the same place. The loop ends
  // only when the predicate accepts, so it must accept some answer the user can type.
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
  // Uses the same conversion as record_number_of, so an accepted answer later converts to the very
  // number checked here. With a count of 0 every answer is refused.
  const std::int64_t record = record_number_of(answer);
  return record >= 1 && record <= count;
}

void clear_list_rows() {
  blank_work_rows(first_list_row, page_prompt_row);
  console::locate(first_list_row, 1);
}

std::string confirm_marked_tasks(int mark_field, std::string_view question) {
  clear_list_rows();
  const std::int64_t count = desk::task_count();
  int lines = 0;
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(desk::task_file_number, record);
    if (!is_marked(mark_field)) continue;
    if (lines == confirmation_page_lines) {
      console::locate(page_prompt_row, 1);
      console::input_field(continue_prompt, console::stay);
      clear_list_rows();
      lines = 0;
    }
    write_confirmation_line(record);
    ++lines;
  }
  console::locate(question_row, 1);
  return console::input_field(question, console::stay);
}

}  // namespace jot
