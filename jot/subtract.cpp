// SUBTRACT: the tasks of one sort code listed 16 to a page, the numbers of the completed ones
// typed in (each mark is written at once), then every task marked as completed shown for
// confirmation and moved into the year's done-file, its task record blanked in place.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/lifecycle.h"
#include "console/record_file.h"
#include "console/text.h"
#include "desk_files/done_file.h"
#include "desk_files/task_file.h"
#include "jot/jot.h"
#include "jot/task_list.h"
#include "jot/transfer.h"

namespace jot {
namespace {

constexpr int last_list_row = 21;  // 16 lines, rows 6-21, fill a page
constexpr int last_blanked_row = 23;
constexpr int prompt_row = 23;
constexpr int listed_task_width = 60;
constexpr std::string_view numbers_prompt = "[##] TO SUBTRACT OR [CR] TO CONTINUE: ";
constexpr std::string_view transfer_question =
    "THE ITEMS ABOVE ARE MARKED AS COMPLETED.  TRANSFER TO DONE-FILE?  (Y/N) ";

void write_list_line(std::int64_t record) {
  write_number_and_initials(record);
  console::print_text("-");
  console::print_text(console::left_text(task_field(desk::task), listed_task_width),
                      console::newline);
}

// Marking as completed clears a mark for deletion.
void mark_as_completed(std::int64_t record) {
  console::read_record(desk::task_file_number, record);
  console::set_field(desk::task_file_number, desk::delete_mark, "  ");
  console::set_field(desk::task_file_number, desk::subtract_mark, "Y ");
  console::write_record(desk::task_file_number, record);
}

std::vector<std::int64_t> records_marked_as_completed() {
  std::vector<std::int64_t> records;
  const std::int64_t count = desk::task_count();
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(desk::task_file_number, record);
    if (is_marked(desk::subtract_mark)) records.push_back(record);
  }
  return records;
}

Next confirm_and_transfer(const std::string& done_year) {
  if (confirm_marked_tasks(desk::subtract_mark, transfer_question) == "Y") {
    transfer_tasks(records_marked_as_completed(), done_year);
  }
  return Next::restart;
}

// Answers of value 0 or less have their meaning at each prompt; one above 0 must be a record.
std::function<bool(const std::string&)> accepts_numbers_up_to(std::int64_t count) {
  return [count](const std::string& typed) {
    return console::number_of_text(typed) <= 0 || is_record_number(typed, count);
  };
}

// Marks the record of the answer, then goes on reading numbers behind a slash on the same row.
// The marks are forced onto the disk together when the numbers end, before the confirmation
// shows them or the restart keeps them.
Next mark_records(std::string answer, std::int64_t count, const std::string& done_year) {
  do {
    mark_as_completed(record_number_of(answer));
    console::print_text("/");
    answer = read_answer(accepts_numbers_up_to(count));
  } while (console::number_of_text(answer) > 0);
  console::flush_to_disk(desk::task_file_number);
  if (answer.empty()) return confirm_and_transfer(done_year);
  return Next::restart;
}

void blank_list_rows() {
  blank_rows_to_column_79(first_list_row, last_blanked_row);
  console::locate(first_list_row, 1);
}

}  // namespace

Next run_subtract(Jot& /*jot*/) {
  const std::string done_year = console::right_text(console::clock_date(), 2);
  desk::open_done_file(done_year);
  const std::string filter = read_sort_code_below_frame();
  const std::int64_t count = desk::task_count();
  std::int64_t next_record = 1;
  for (;;) {
    int row = first_list_row;
    std::int64_t last_listed = 0;
    while (row <= last_list_row && next_record <= count) {
      const std::int64_t record = next_record++;
      console::read_record(desk::task_file_number, record);
      if (!is_listed_task(filter)) continue;
      write_list_line(record);
      last_listed = record;
      ++row;
    }
    const bool page_full = row > last_list_row;
    console::locate(prompt_row, 1);
    console::print_text(numbers_prompt);
    const std::string answer = read_answer(accepts_numbers_up_to(count));
    if (console::number_of_text(answer) > 0) return mark_records(answer, count, done_year);
    if (!page_full) {
      blank_list_rows();
      return confirm_and_transfer(done_year);
    }
    if (!answer.empty() || last_listed == count) return Next::restart;
    blank_list_rows();
  }
}

}  // namespace jot
