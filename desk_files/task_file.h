// The task file "ZEM-TODO.FIL" (file 3, 128-byte records), with the rules every scratch-pad
// function shares: the record layout, the date number, the free slot and the marks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/record_layout.h"
#include "desk_files/sort_code.h"

namespace desk {

inline constexpr int task_file_number = 3;

inline constexpr char task_file_name[] = "ZEM-TODO.FIL";

// The nine fields of a task_record, in record order.
enum TaskField : int {
  initials,       // initials of the person responsible, also the sort code
  task,           // the task text
  date,           // due date as typed, MMDDYY; six spaces = no date
  delete_mark,    // "Y" in the first byte = marked for deletion
  subtract_mark,  // "Y" in the first byte = marked as completed
  due_number,     // date_number of the due date as number text; spaces = no date
  spare_a,
  spare_b,
  spare_c,
};

// The task_record, with the task form's labels.
inline constexpr console::RecordLayout<9> task_layout{{{
    {"initials", 10, "INITIALS:"},
    {"task", 70, "TASK:    "},
    {"date", 6, "DATE:    "},
    {"delete_mark", 2, "DELETE:  "},
    {"subtract_mark", 2, "SUBTRACT:"},
    {"due_number", 6},
    {"spare_a", 2},
    {"spare_b", 6},
    {"spare_c", 24},
}}};
static_assert(task_layout.field_count == spare_c + 1);
inline constexpr int task_record_length = task_layout.length();

// month x 100 + day + year x 10000 - 900000 in single precision.
float date_number(float month, float day, float year);
// From the clock date "MM-DD-YYYY".
float today_number_of(std::string_view clock_date);
// From a typed due date MMDDYY.
float due_number_of(std::string_view typed_date);

// Opens the task file as file 3 and declares its fields (creating it when missing).
void open_task_file();
// Opens an existing task file as file 3 for reading alone, under a shared lock, and declares its
// fields; false, creating nothing, when there is none (the calendar reads the tasks this way).
bool open_task_file_to_read();
// Whole records in the task file.
std::int64_t task_count();
// A free_slot: the record's task begins with three spaces. ADD writes into the first one.
bool is_free_slot(std::string_view task_field);
// The first free slot, else the record after the last.
std::int64_t find_free_slot();
// Only an upper-case "Y" in a mark's first byte marks the task.
bool is_marked(std::string_view mark_field);

// Writes a record of spaces in every field as record r (erase and the move to the done-file).
void write_blank_task(std::int64_t record);

}  // namespace desk
