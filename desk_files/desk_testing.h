// Fixtures for the tests of the desk's files and of the programs on them: records of every file
// built field by field from its layout.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "console/testing/records.h"
#include "desk_files/address_files.h"
#include "desk_files/done_file.h"
#include "desk_files/events.h"
#include "desk_files/repeats.h"
#include "desk_files/task_file.h"

namespace desk::testing {

using console::testing::padded;

// A rule of every week on one weekday (0 for Sunday) from its first date, at a time "HHMM" or
// for the whole day (empty), without an end.
inline Rule weekly_rule(const console::Date& first, std::string time, std::string text,
                        int weekday) {
  Rule rule;
  rule.first = first;
  rule.time = std::move(time);
  rule.text = std::move(text);
  rule.frequency = Frequency::weekly;
  rule.weekdays[static_cast<std::size_t>(weekday)] = true;
  return rule;
}

// One task record as the scratch pad writes it.
struct TaskFixture {
  std::string initials;
  std::string task;
  std::string date;           // MMDDYY or empty
  std::string due_number;     // as stored, e.g. " 1225"; empty = six spaces
  std::string delete_mark;    // "Y " or empty
  std::string subtract_mark;  // "Y " or empty

  std::string bytes() const {
    return console::testing::record_of(task_layout, {{desk::initials, initials},
                                                     {desk::task, task},
                                                     {desk::date, date},
                                                     {desk::delete_mark, delete_mark},
                                                     {desk::subtract_mark, subtract_mark},
                                                     {desk::due_number, due_number}});
  }
};

// A task with the given fields; the marks blank.
inline TaskFixture a_task(std::string initials, std::string task, std::string date = "",
                          std::string due_number = "") {
  TaskFixture fixture;
  fixture.initials = std::move(initials);
  fixture.task = std::move(task);
  fixture.date = std::move(date);
  fixture.due_number = std::move(due_number);
  return fixture;
}

inline std::string blank_task() {
  return console::testing::blank_record(task_layout);
}

// A done record as SUBTRACT appends it: the task's initials and text, the date of the move.
inline std::string done_record(std::string_view initials, std::string_view task,
                               std::string_view done_date) {
  return console::testing::record_of(
      done_layout, {{done_initials, initials}, {done_task, task}, {desk::done_date, done_date}});
}

// The task file as a run of records.
inline std::string task_file_of(std::initializer_list<TaskFixture> tasks) {
  std::string bytes;
  for (const TaskFixture& t : tasks) bytes += t.bytes();
  return bytes;
}

// One address record.
struct PersonFixture {
  std::string first_name, last_name, address_1, address_2, work_phone, home_phone, fax, company,
      birth_date, title, comment, sort_code;

  std::string bytes() const {
    return console::testing::record_of(address_layout, {{desk::first_name, first_name},
                                                        {desk::last_name, last_name},
                                                        {desk::address_1, address_1},
                                                        {desk::address_2, address_2},
                                                        {desk::work_phone, work_phone},
                                                        {desk::home_phone, home_phone},
                                                        {desk::fax, fax},
                                                        {desk::company, company},
                                                        {desk::birth_date, birth_date},
                                                        {desk::title, title},
                                                        {desk::comment, comment},
                                                        {desk::sort_code, sort_code}});
  }
};

// A person with only the two names.
inline PersonFixture a_person(std::string_view first, std::string_view last) {
  PersonFixture fixture;
  fixture.first_name = first;
  fixture.last_name = last;
  return fixture;
}

// An index entry as re-indexing writes it: " 7" padded to 5, then five spaces.
inline std::string index_entry(std::int64_t record) {
  return console::testing::record_of(index_layout, {{record_ref, " " + std::to_string(record)}});
}
inline std::string empty_index_entry() {
  return console::testing::blank_record(index_layout);
}
inline std::string blank_person() {
  return console::testing::blank_record(address_layout);
}

inline std::string comment_record(std::string_view line_1 = "", std::string_view line_2 = "",
                                  std::string_view line_3 = "") {
  return console::testing::record_of(
      comment_layout,
      {{comment_line_1, line_1}, {comment_line_2, line_2}, {comment_line_3, line_3}});
}

// An event record from its front ("MMDD", "HHMM" or four spaces, the text), padded to its
// length.
inline std::string event(std::string_view front) {
  std::string record(front);
  record.resize(event_record_length, ' ');
  return record;
}
// A free event record: spaces in every field.
inline std::string free_event() {
  return console::testing::blank_record(event_layout);
}

// A file of the records given and, after them, zero bytes up to `length` (a hole, where it can):
// a file at or past a bound, without writing its length.
inline void put_long_file(const std::filesystem::path& path, const std::string& records,
                          std::uintmax_t length) {
  std::ofstream(path, std::ios::binary) << records;
  std::filesystem::resize_file(path, length);
}

}  // namespace desk::testing
