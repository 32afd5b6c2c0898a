// The done-file: its name per year, its record layout, and the append of one record.
#include "desk_files/done_file.h"

#include "console/lifecycle.h"
#include "console/record_file.h"

namespace desk {

std::string done_file_name(std::string_view clock_date) {
  return "ZEMDON" + std::string(clock_date.substr(clock_date.size() - 2)) + ".FIL";
}

void open_done_file(std::string_view clock_date) {
  console::open_with_layout(done_file_name(clock_date), done_file_number, done_layout);
}

std::int64_t done_count() {
  return console::record_count(done_file_number);
}

void append_done_record(std::string_view initials_field, std::string_view task_field) {
  console::set_field(done_file_number, done_initials, initials_field);
  console::set_field(done_file_number, done_task, task_field);
  console::set_field(done_file_number, done_date, console::clock_date());
  console::set_field(done_file_number, done_spare, "");
  console::write_record(done_file_number, done_count() + 1);
}

}  // namespace desk
