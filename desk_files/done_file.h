// The year's done-file "ZEMDONyy.FIL" (file 1, 92-byte records): the completed tasks that
// SUBTRACT moves off the scratch pad, one done_record each, only ever appended.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/record_layout.h"
#include "desk_files/task_file.h"

namespace desk {

inline constexpr int done_file_number = 1;

// The four fields of a done_record, in record order.
enum DoneField : int {
  done_initials,  // the task's initials, byte for byte
  done_task,      // the task's text, byte for byte
  done_date,      // the clock date "MM-DD-YYYY" of the transfer
  done_spare,     // spaces
};

// The initials and the task are copied from a task_record byte for byte, so their widths are the
// task's.
inline constexpr console::RecordLayout<4> done_layout{{{
    {"initials", task_layout.width(initials)},
    {"task", task_layout.width(task)},
    {"done_date", 10},
    {"done_spare", 2},
}}};
static_assert(done_layout.field_count == done_spare + 1);
inline constexpr int done_record_length = done_layout.length();

// "ZEMDON", the last two characters of the clock date (the year's last two digits), ".FIL"; the
// two digits of the year alone name the same file.
std::string done_file_name(std::string_view clock_date);
// Opens the year's done-file as file 1 and declares its fields (creating it empty when missing).
void open_done_file(std::string_view clock_date);
// Whole records in the done-file; a torn tail shorter than a record is not counted.
std::int64_t done_count();
// Writes a done_record with the task's initials and text, the clock date as done_date and two
// spaces, as the record after the last whole one. The caller forces the done-file onto the disk
// (console::flush_to_disk) before it blanks any task so moved. A torn tail left by an interrupted
// write is overwritten; no whole record is ever changed.
void append_done_record(std::string_view initials_field, std::string_view task_field);

}  // namespace desk
