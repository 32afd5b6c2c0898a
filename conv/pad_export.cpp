// Exporting the task file and a done-file: each record read with the scratch pad's own layout,
// its fields turned into UTF-8 without their padding.
#include <array>
#include <cstdio>
#include <filesystem>

#include "console/cp437.h"
#include "console/dates.h"
#include "console/record_file.h"
#include "conv/csv.h"
#include "conv/pad.h"
#include "desk_files/done_file.h"
#include "desk_files/events.h"
#include "desk_files/task_file.h"

namespace conv {
namespace {

std::string close_pad_files(const std::string& out) {
  console::close_all();
  return out;
}

std::string text_of_field(int file, int field) {
  std::string text = console::cp437_to_utf8(console::field(file, field));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The columns of the task file's rows before the due number, and of the done-file's rows.
constexpr std::array<int, 5> task_columns{desk::initials, desk::task, desk::date, desk::delete_mark,
                                          desk::subtract_mark};
constexpr std::array<int, 3> done_columns{desk::done_initials, desk::done_task, desk::done_date};

template <std::size_t N, std::size_t M>
std::vector<std::string> header_of(const console::RecordLayout<N>& layout,
                                   const std::array<int, M>& fields) {
  std::vector<std::string> header{"record"};
  for (int field : fields) header.emplace_back(layout.name(field));
  return header;
}

template <std::size_t M>
std::vector<std::string> row_of(int file, std::int64_t record, const std::array<int, M>& fields) {
  std::vector<std::string> row{std::to_string(record)};
  for (int field : fields) row.push_back(text_of_field(file, field));
  return row;
}

// Takes the lock of every file of the scratch pad that exists (the task file, this year's events
// file and the done-file of the year exported), so that zemconv ends with its "in use" message
// while the scratch pad runs, even at its menu, when the done-file is not open. The task file and
// the done-file are opened with their layouts; nothing is created.
void lock_pad_files(std::string_view this_year, std::string_view done_year) {
  if (std::filesystem::exists(desk::task_file_name)) desk::open_task_file();
  // The events file and the done-file are named after the last two characters of a date text.
  if (std::filesystem::exists(desk::events_file_name(this_year))) desk::hold_events_file(this_year);
  if (std::filesystem::exists(desk::done_file_name(done_year))) desk::open_done_file(done_year);
}

// The due date as YYYY-MM-DD, the year by the suite's two-digit year rule; empty when the date
// typed is not a real date.
std::string iso_date(std::string_view typed_date, int clock_year) {
  const std::optional<console::Date> date = console::read_mmddyy(typed_date, clock_year);
  if (!date) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
  return text;
}

// The due number without the leading space of its number text.
std::string due_number_text() {
  std::string text = text_of_field(desk::task_file_number, desk::due_number);
  if (text.starts_with(' ')) text.erase(0, text.find_first_not_of(' '));
  return text;
}

}  // namespace

std::string tasks_as_csv(std::string_view this_year, int clock_year) {
  std::vector<std::string> header = header_of(desk::task_layout, task_columns);
  header.emplace_back(desk::task_layout.name(desk::due_number));
  header.emplace_back("due_date");
  std::string out = csv_record(header);
  lock_pad_files(this_year, this_year);
  if (!console::file_open(desk::task_file_number)) return close_pad_files(out);
  const std::int64_t count = desk::task_count();
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(desk::task_file_number, record);
    if (desk::is_free_slot(console::field_view(desk::task_file_number, desk::task))) continue;
    std::vector<std::string> row = row_of(desk::task_file_number, record, task_columns);
    row.push_back(due_number_text());
    row.push_back(iso_date(console::field(desk::task_file_number, desk::date), clock_year));
    out += csv_record(row);
  }
  return close_pad_files(out);
}

std::string done_as_csv(std::string_view year_digits, std::string_view this_year) {
  std::string out = csv_record(header_of(desk::done_layout, done_columns));
  lock_pad_files(this_year, year_digits);
  if (!console::file_open(desk::done_file_number)) return close_pad_files(out);
  const std::int64_t count = desk::done_count();
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(desk::done_file_number, record);
    out += csv_record(row_of(desk::done_file_number, record, done_columns));
  }
  return close_pad_files(out);
}

}  // namespace conv
