// ADD and the five-line task form on rows 8-12, in add mode for a free slot and in edit mode for a
// record chosen in DISPLAY; both end by writing the record and returning to the menu.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/line_entry.h"
#include "console/record_file.h"
#include "console/text.h"
#include "desk_files/task_file.h"
#include "jot/jot.h"

namespace jot {
namespace {

constexpr int answer_column = 10;
constexpr int initials_row = 8;
constexpr int task_row = 9;
constexpr int date_row = 10;
constexpr int delete_row = 11;
constexpr int subtract_row = 12;

// The answers of one pass through the form, in the order they are written to the record.
struct TaskAnswers {
  std::string initials;
  std::string task;
  std::string date;
  std::string delete_mark;
  std::string subtract_mark;
};

TaskAnswers stored_task() {
  auto stored = [](desk::TaskField f) { return console::field(desk::task_file_number, f); };
  return {stored(desk::initials), stored(desk::task), stored(desk::date), stored(desk::delete_mark),
          stored(desk::subtract_mark)};
}

std::string read_field() {
  return console::input_field("", console::newline);
}
std::string read_whole_line() {
  return console::input_line("");
}
using Reader = std::string (*)();

void write_boxed(std::string_view text) {
  console::set_colour(0, 3);
  console::print_text(text);
}

// One answer read at the row's answer column, typed in the box colours.
std::string read_boxed(int row, Reader read) {
  console::locate(row, answer_column);
  console::set_colour(0, 3);
  std::string answer = read();
  console::set_colour(15, 0);
  return answer;
}

// The field's line, asked again from its label while the answer is longer than the field. The
// label takes the colours in force: green after the menu, bright white in edit mode and on every
// second asking.
template <typename DrawBox>
std::string ask_from_label(int row, desk::TaskField field, Reader read, DrawBox draw_box) {
  for (;;) {
    console::locate(row, 1);
    console::print_text(desk::task_layout.label(field));
    draw_box();
    std::string answer = read_boxed(row, read);
    if (answer.size() <= static_cast<std::size_t>(desk::task_layout.width(field))) return answer;
  }
}

// Three or more leading blanks would make the task look like a free slot to the next ADD.
std::string without_free_slot_look(std::string answer) {
  if (desk::is_free_slot(answer)) answer.erase(0, answer.find_first_not_of(' '));
  return answer;
}

std::string ask_initials(bool edit, const TaskAnswers& stored) {
  std::string answer = ask_from_label(initials_row, desk::initials, read_field, [&] {
    write_boxed(edit ? stored.initials : std::string(9, ' '));
  });
  return edit && answer.empty() ? stored.initials : answer;
}

std::string ask_task(bool edit, const TaskAnswers& stored) {
  std::string answer = ask_from_label(task_row, desk::task, read_whole_line, [&] {
    write_boxed(edit ? stored.task : std::string(69, ' '));
  });
  return edit && answer.empty() ? stored.task : without_free_slot_look(answer);
}

std::string ask_date(bool edit, const TaskAnswers& stored) {
  std::string answer = ask_from_label(date_row, desk::date, read_field, [&] {
    write_boxed(std::string(6, ' '));
    console::set_colour(15, 0);
    console::print_text("    [MMDDYY]");
    console::locate(date_row, answer_column);
    write_boxed(edit ? stored.date : std::string(6, ' '));
  });
  return edit && answer.empty() ? stored.date : answer;
}

std::string ask_delete_mark(const TaskAnswers& stored) {
  console::locate(delete_row, 1);
  console::print_text(desk::task_layout.label(desk::delete_mark));
  write_boxed(" ");
  console::locate(delete_row, answer_column);
  write_boxed(stored.delete_mark.substr(0, 1));
  for (;;) {
    std::string answer = read_boxed(delete_row, read_field);
    if (answer.size() <= 1) return answer;
  }
}

std::string ask_subtract_mark(const TaskAnswers& stored) {
  console::locate(subtract_row, 1);
  console::print_text(desk::task_layout.label(desk::subtract_mark));
  write_boxed(" ");
  for (;;) {
    console::locate(subtract_row, answer_column);
    write_boxed(stored.subtract_mark.substr(0, 1));
    std::string answer = read_boxed(subtract_row, read_field);
    if (answer.size() <= 1) return answer;
  }
}

// The due number as stored: the date number of a date whose value is above 0, else nothing.
std::string due_number_text(const std::string& date_answer) {
  if (console::number_of_text(date_answer) <= 0) return "";
  return console::text_of_number(desk::due_number_of(date_answer));
}

// The record is forced onto the disk before the menu comes back, which shows the task as stored.
void write_task(std::int64_t record, const TaskAnswers& answers) {
  console::set_field(desk::task_file_number, desk::initials, answers.initials);
  console::set_field(desk::task_file_number, desk::task, answers.task);
  console::set_field(desk::task_file_number, desk::date, answers.date);
  console::set_field(desk::task_file_number, desk::delete_mark, answers.delete_mark);
  console::set_field(desk::task_file_number, desk::subtract_mark, answers.subtract_mark);
  console::set_field(desk::task_file_number, desk::due_number, due_number_text(answers.date));
  for (desk::TaskField spare : {desk::spare_a, desk::spare_b, desk::spare_c}) {
    console::set_field(desk::task_file_number, spare, "");
  }
  console::write_record(desk::task_file_number, record);
  console::flush_to_disk(desk::task_file_number);
}

}  // namespace

Next run_add(Jot& /*jot*/) {
  console::num_lock_on();
  return run_task_form(FormMode::add, desk::find_free_slot());
}

Next run_task_form(FormMode mode, std::int64_t record) {
  const bool edit = mode == FormMode::edit;
  const TaskAnswers stored = stored_task();
  TaskAnswers answers;
  answers.initials = ask_initials(edit, stored);
  answers.task = ask_task(edit, stored);
  answers.date = ask_date(edit, stored);
  // A new task starts unmarked, whatever the record buffer held.
  if (edit) {
    answers.delete_mark = ask_delete_mark(stored);
    answers.subtract_mark = ask_subtract_mark(stored);
  }
  write_task(record, answers);
  return Next::menu;
}

}  // namespace jot
