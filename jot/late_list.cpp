// LATE LIST: on a cleared screen, every task due today or earlier, one 80-column line each in
// record order, scrolling without a pause; Enter restarts the scratch pad.
#include <cstdint>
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

constexpr std::string_view heading =
    "### DATE     TASK                                                      CATEGORY";
constexpr int listed_task_width = 59;
constexpr int listed_initials_width = 5;

std::string task_field(int index) {
  return console::field(task_file_number, index);
}

// Due today or earlier: a due number above 0 and not above today's (six spaces read as 0).
bool is_late(float today_number) {
  const float due = console::number_of_text(task_field(due_number));
  return due > 0 && due <= today_number;
}

void write_late_line(std::int64_t record) {
  const std::string date_text = task_field(date);
  console::print_formatted("###", static_cast<double>(record));
  console::print_text(" ");
  console::print_text(console::mid_text(date_text, 1, 2));
  console::print_text("-");
  console::print_text(console::mid_text(date_text, 3, 2));
  console::print_text("-");
  console::print_text(console::mid_text(date_text, 5, 2));
  console::print_text(" ");
  console::print_text(console::left_text(task_field(task), listed_task_width));
  console::print_text(" ->");
  console::print_text(console::left_text(task_field(initials), listed_initials_width),
                      console::newline);
}

}  // namespace

Next run_late_list(Jot& jot) {
  console::clear_screen();
  console::print_text(heading, console::newline);
  console::print_text(std::string(79, '-'), console::newline);
  // Opened afresh, so the list reads the file as it stands on the disk.
  console::close_file(task_file_number);
  open_task_file();
  const std::int64_t count = task_count();
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(task_file_number, record);
    if (is_late(jot.today_number)) write_late_line(record);
  }
  console::close_file(task_file_number);
  console::print_text("", console::newline);
  console::print_text("", console::newline);
  console::input_field("[CR] FOR CALENDAR...", console::newline);
  return Next::restart;
}

}  // namespace jot
