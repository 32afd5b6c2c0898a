// ERASE: the tasks of one sort code listed with their record numbers, the numbers of the tasks to
// delete typed in (each mark is written at once), then every task marked for deletion shown for
// confirmation and blanked in place.
#include <algorithm>
#include <cstdint>
#include <functional>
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

constexpr int question_row = 23;
constexpr int longest_listed_task = 63;
constexpr std::string_view page_prompt = "REC# TO DELETE OR -1 FOR CALENDAR OR [CR] TO CONTINUE: ";
constexpr std::string_view final_prompt = "# TO DELETE OR [CR] TO CONTINUE: ";
constexpr std::string_view deletion_question =
    "THE ITEMS ABOVE ARE MARKED FOR DELETION.  DELETE (Y/N) ";

// The list line: the task without its trailing spaces and at most 63 characters of it, the date
// only when there is one and the task is shorter.
void write_list_line(std::int64_t record) {
  const std::string task_text = task_field(desk::task);
  const std::string date_text = task_field(desk::date);
  const int task_length = std::min(console::trimmed_length(task_text), longest_listed_task);
  write_number_and_initials(record);
  console::print_text("-");
  console::print_text(console::left_text(task_text, task_length));
  if (date_text != "      " && task_length < longest_listed_task) {
    write_date(date_text, " [", "] ", console::print_text, console::stay);
  }
  console::print_text("", console::newline);
}

void mark_for_deletion(std::int64_t record) {
  console::read_record(desk::task_file_number, record);
  console::set_field(desk::task_file_number, desk::delete_mark, "Y ");
  console::set_field(desk::task_file_number, desk::subtract_mark, "  ");
  console::write_record(desk::task_file_number, record);
}

// The blank records are forced onto the disk together before the restart.
Next confirm_and_delete() {
  if (confirm_marked_tasks(desk::delete_mark, deletion_question) != "Y") return Next::restart;
  const std::int64_t count = desk::task_count();
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(desk::task_file_number, record);
    if (is_marked(desk::delete_mark)) desk::write_blank_task(record);
  }
  console::flush_to_disk(desk::task_file_number);
  return Next::restart;
}

// At the page prompt and while marking: Enter, "-1" or a record number.
std::function<bool(const std::string&)> accepts_enter_minus_one_or_record(std::int64_t count) {
  return [count](const std::string& typed) {
    return typed.empty() || typed == "-1" || is_record_number(typed, count);
  };
}

// Marks the record of the answer, then goes on reading numbers behind a slash on the same row.
// The marks are forced onto the disk together when the numbers end, before the confirmation
// shows them or the restart keeps them.
Next mark_records(std::string answer, std::int64_t count) {
  do {
    mark_for_deletion(record_number_of(answer));
    console::print_text("/");
    answer = read_answer(accepts_enter_minus_one_or_record(count));
  } while (answer != "-1" && !answer.empty());
  console::flush_to_disk(desk::task_file_number);
  if (answer == "-1") return Next::restart;
  return confirm_and_delete();
}

}  // namespace

Next run_erase(Jot& /*jot*/) {
  const std::string filter = read_sort_code_below_frame();
  const std::int64_t count = desk::task_count();
  int row = first_list_row;
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(desk::task_file_number, record);
    if (!is_listed_task(filter)) continue;
    write_list_line(record);
    if (++row < page_full_row) continue;
    console::locate(page_prompt_row, 1);
    console::print_text(page_prompt);
    const std::string answer = read_answer(accepts_enter_minus_one_or_record(count));
    if (answer == "-1") return Next::restart;
    if (!answer.empty()) return mark_records(answer, count);
    clear_list_rows();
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
