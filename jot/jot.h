// The scratch pad: tasks for meetings and staff assignments, kept by the initials of the person
// responsible. The program state and the entry of every function of its menu bar.
#pragma once

#include <cstdint>
#include <string>

#include "console/lifecycle.h"

namespace jot {

using console::Next;

// Menu-bar positions; the task form and the sort-code prompt read menu_position to know how they
// were reached.
enum MenuPosition : int {
  exit_position = 1,
  display_position = 2,
  add_position = 3,
  edit_position = 4,  // also LATE LIST on the bar; editing sets it while the form is shown
  erase_position = 5,
  print_position = 6,
  subtract_position = 7,
};

// Everything the scratch pad keeps between its functions; a restart assigns a fresh value.
struct Jot {
  std::string today;        // the clock date "MM-DD-YYYY" read at start-up
  float today_number = 0;   // date_number of today
  int menu_position = 1;
};

// Runs the scratch pad until the user leaves to the calendar.
void run();

// The functions of the menu bar. Each finishes with Next::menu (return_to_menu), Next::restart
// (restart_scratch_pad) or Next::leave (leave_to_calendar).
Next run_add(Jot& jot);
Next run_display(Jot& jot);  // the "SORT CODE: " prompt; with menu_position 6 it prints instead
Next run_late_list(Jot& jot);
Next run_erase(Jot& jot);
Next run_print_menu(Jot& jot);
Next run_subtract(Jot& jot);

// The task form for one record: add mode writes a new task, edit mode (menu_position 4) the
// record just read into the buffer. Ends with Next::menu.
Next run_task_form(Jot& jot, std::int64_t record);
// The sort-code summary reached by typing CODES at the sort-code prompt. Ends with Next::restart.
Next run_code_summary(Jot& jot);
// The printout of the scratch pad for the sort code typed at the prompt (menu_position 6).
Next print_scratch_pad(Jot& jot, const std::string& sort_code_filter);

}  // namespace jot
