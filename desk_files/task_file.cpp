// The task file: opening it, the date numbers, the free slot, the marks and the sort-code match
// that the scratch pad's functions and the programs reading its tasks share.
#include "desk_files/task_file.h"

#include "console/record_file.h"
#include "console/text.h"

namespace desk {
namespace {

constexpr std::string_view free_slot_mark = "   ";

float number_at(std::string_view text, std::int64_t start, std::int64_t length) {
  return console::number_of_text(console::mid_text(text, start, length));
}

float last_two_as_number(std::string_view text) {
  return console::number_of_text(console::right_text(text, 2));
}

}  // namespace

float date_number(float month, float day, float year) {
  // Evaluated step by step in single precision, as the stored numbers were made.
  float value = month * 100.0f;
  value += day;
  value += year * 10000.0f;
  value -= 900000.0f;
  return value;
}

float today_number_of(std::string_view clock_date) {
  return date_number(number_at(clock_date, 1, 2), number_at(clock_date, 4, 2),
                     last_two_as_number(clock_date));
}

float due_number_of(std::string_view typed_date) {
  return date_number(number_at(typed_date, 1, 2), number_at(typed_date, 3, 2),
                     last_two_as_number(typed_date));
}

void open_task_file() {
  console::open_with_layout(task_file_name, task_file_number, task_layout);
}

bool open_task_file_to_read() {
  if (!console::open_existing_record_file(task_file_name, task_file_number, task_record_length,
                                          true)) {
    return false;
  }
  console::declare_layout(task_file_number, task_layout);
  return true;
}

std::int64_t task_count() {
  return console::record_count(task_file_number);
}

bool is_free_slot(std::string_view task_field) {
  return task_field.starts_with(free_slot_mark);
}

std::int64_t find_free_slot() {
  const std::int64_t count = task_count();
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(task_file_number, record);
    if (is_free_slot(console::field_view(task_file_number, task))) return record;
  }
  return count + 1;
}

bool is_marked(std::string_view mark_field) {
  return mark_field.starts_with('Y');
}

void write_blank_task(std::int64_t record) {
  console::blank_fields(task_file_number, task_layout);
  console::write_record(task_file_number, record);
}

}  // namespace desk
