// The scratch pad: tasks for meetings and staff assignments, kept by the initials of the person
// responsible. The program state and the entry of every function of its menu bar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/lifecycle.h"

namespace jot {

using console::Next;

// Menu-bar positions, named after their entries.
enum MenuPosition : int {
  exit_position = 1,
  display_position = 2,
  add_position = 3,
  late_list_position = 4,
  erase_position = 5,
  print_position = 6,
  subtract_position = 7,
};

// How the task form was reached: ADD fills a free slot, DISPLAY edits a chosen record.
enum class FormMode { add, edit };

// Everything the scratch pad keeps between its functions; a restart assigns a fresh value.
struct Jot {
  std::string today;         // the clock date "MM-DD-YYYY" read at start-up
  console::Date today_date;  // the same date, for deciding which tasks are late
  float today_number = 0;    // date_number of today
  int menu_position = 1;     // the highlighted entry; 4 while a chosen task is edited
};

// Runs the scratch pad until the user leaves to the calendar.
void run();

// The menu bar on row 5: waits for a choice with Num Lock off, then runs the chosen function with
// Num Lock on and passes on how it finished. EXIT and Esc give Next::leave.
Next run_menu(Jot& jot);
// Writes spaces in the current colours over rows first to last (within 1-25), without scrolling.
void blank_work_rows(int first, int last);

// The functions of the menu bar. Each finishes with Next::menu (return_to_menu), Next::restart
// (restart_scratch_pad) or Next::leave (leave_to_calendar).
Next run_add(Jot& jot);
Next run_display(Jot& jot);
Next run_late_list(Jot& jot);
Next run_erase(Jot& jot);
Next run_print_menu(Jot& jot);
Next run_subtract(Jot& jot);

// The task form for one record: add mode writes a new task, edit mode the record just read into
// the buffer. Ends with Next::menu.
Next run_task_form(FormMode mode, std::int64_t record);
// The sort-code summary reached by typing CODES at the sort-code prompt. Ends with Next::restart.
Next run_code_summary(Jot& jot);
// The printout of the scratch pad for a sort code. Ends with Next::menu.
Next print_scratch_pad(const std::string& sort_code_filter);

}  // namespace jot
