// LATE LIST: on a cleared screen, every task due today or earlier, one 80-column line each in
// record order, scrolling without a pause; Enter restarts the scratch pad.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/dates.h"
#include "console/line_entry.h"
#include "console/record_file.h"
#include "console/text.h"
#include "desk_files/task_file.h"
#include "jot/jot.h"
#include "jot/task_list.h"

namespace jot {
namespace {

constexpr std::string_view heading =
    "### DATE     TASK                                                      CATEGORY";
constexpr int listed_task_width = 59;
constexpr int listed_initials_width = 5;

// Due today or earlier: the task's date field, read with the suite's two-digit year rule, is a
// real date not after today. The due number stays as stored but is not consulted: from 2000 on it
// is negative and would hide every late task.
bool is_late(const console::Date& today) {
  const std::optional<console::Date> due = console::read_mmddyy(task_field(desk::date), today.year);
  return due && *due <= today;
}

void write_late_line(std::int64_t record) {
  const std::string date_text = task_field(desk::date);
  console::print_formatted("###", static_cast<double>(record));
  write_date(date_text, " ", " ", console::print_text, console::stay);
  console::print_text(console::left_text(task_field(desk::task), listed_task_width));
  console::print_text(" ->");
  console::print_text(console::left_text(task_field(desk::initials), listed_initials_width),
                      console::newline);
}

}  // namespace

Next run_late_list(Jot& jot) {
  console::clear_screen();
  console::print_text(heading, console::newline);
  console::print_text(std::string(79, '-'), console::newline);
  // Opened afresh, so the list reads the file as it stands on the disk.
  console::close_file(desk::task_file_number);
  desk::open_task_file();
  const std::int64_t count = desk::task_count();
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(desk::task_file_number, record);
    if (is_late(jot.today_date)) write_late_line(record);
  }
  console::close_file(desk::task_file_number);
  console::print_text("", console::newline);
  console::print_text("", console::newline);
  console::input_field("[CR] FOR CALENDAR...", console::newline);
  return Next::restart;
}

}  // namespace jot
